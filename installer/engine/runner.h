// The installer's main course: start-up, the section loop with its walks of
// [QUESTIONS], [CONFIRM] and [FATALERROR] sections, and the stop path.
#ifndef KIT_ENGINE_RUNNER_H
#define KIT_ENGINE_RUNNER_H

#include <string>

#include "installer/engine/run.h"

// Results of running one section.
enum { kSectionStop = 0, kSectionDone = 1, kSectionNoMemory = -1 };

int QuestionWalk(Run& run, const Section& section);
int ConfirmWalk(Run& run, const Section& section);
int FatalWalk(Run& run, const Section& section);

// Visits the sections from the cursor on until the run must stop: the end
// of the table, a separator, a quit or a failure (its message written).
void RunSections(Run& run);

// The one way out once the script is loaded: the PIF fix-up, then every
// line, record and variable released. Returns the exit code, 0.
int StopPath(Run& run);

// The program's path cut after its last backslash (whole without one).
std::string ProgramDirectory(const std::string& program_path);

// Start-up, loading, the sections and the stop path. Returns the exit code:
// 0, or 255 when the script could not be opened.
int RunInstaller(Run& run, const std::string& program_path);

#endif
