#include "installer/steps/pif_fixup.h"

// Not built yet.
void PifFixUp(const std::string*, const std::string*) {}
