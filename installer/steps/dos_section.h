// [DOS] sections: directory trees, command lines and the error branch.
#ifndef KIT_STEPS_DOS_SECTION_H
#define KIT_STEPS_DOS_SECTION_H

#include <string>

#include "installer/engine/run.h"

// Runs the section's lines. 1 when the section is finished (a go-to of the
// armed error action has set the cursor), 0 when the run must stop.
int RunDosSection(Run& run, const Section& section);

// Creates the directory tree named by `path`, level by level. 1 on success
// (existing levels are accepted), 0 at the first level that cannot be made.
int MakeDir(const std::string& path);

#endif
