#include "installer/steps/dos_section.h"

// Not built yet: the section's lines are passed over.
int RunDosSection(Run&, const Section&) { return 1; }

int MakeDir(const std::string&) { return 0; }
