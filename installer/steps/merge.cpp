#include "installer/steps/merge.h"

// Not built yet: the section is passed over.
int RunMergeSection(Run&, const Section&) { return 1; }
