// The installer's main course: start-up, the section loop that dispatches
// each section to the step of its kind, and the stop path. The one file
// that knows every step.
#ifndef KIT_INSTALLER_RUNNER_H
#define KIT_INSTALLER_RUNNER_H

#include <string>

#include "installer/engine/run_state.h"

// The program's path cut after its last backslash (whole without one).
std::string ProgramDirectory(const std::string& program_path);

// Start-up, loading, the sections and the stop path. kNormal after the
// stop path, whatever happened in the run (run.outcome says how it
// ended), or kNotRun when the script could not be opened.
ExitCode RunInstaller(RunState& run, const std::string& program_path);

// The same with the script named by a host path (given on the command
// line); nothing else is looked for. kNotRun with `error` set, and nothing
// written, when it cannot be read.
ExitCode RunScriptFile(RunState& run, const std::string& host_path, std::string& error);

// Memory ran out before the script was loaded (the drives, the program's
// path): the memory screen.
void StopOutOfMemory();

#endif
