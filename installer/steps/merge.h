// [MERGE] sections: an INI file rewritten, its previous text kept as the
// backup.
#ifndef KIT_STEPS_MERGE_H
#define KIT_STEPS_MERGE_H

#include "installer/engine/run.h"

// 1 when the section is finished, 0 when the run must stop (the message has
// been written).
int RunMergeSection(Run& run, const Section& section);

#endif
