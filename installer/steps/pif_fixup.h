// At every stop: LHARC.EXE's place written into LHARC.PIF.
#ifndef KIT_STEPS_PIF_FIXUP_H
#define KIT_STEPS_PIF_FIXUP_H

#include <string>

// `dir_a` holds LHARC.PIF, `dir_b` LHARC.EXE; either may be null (unset).
// Writes nothing and reports nothing when it cannot be done.
void PifFixUp(const std::string* dir_a, const std::string* dir_b);

#endif
