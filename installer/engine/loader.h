// Reads install.inf once into the line table and the section table.
#ifndef KIT_ENGINE_LOADER_H
#define KIT_ENGINE_LOADER_H

#include <string>

#include "installer/engine/run_state.h"
#include "installer/engine/script.h"

// What the loader reports: the script was read to its end; it could not
// be opened; a table ran out (more lines or records than the format
// holds), which the run takes as exhausted memory. Memory itself that runs
// out is a std::bad_alloc.
enum class LoadResult { kLoaded, kNotOpened, kTooLarge };

// `directory` is the program's own directory ("A:\", "C:\SETUP\").
// kNotOpened after writing the message; nothing is written otherwise.
// Each script copy and record takes one allocation from `limits`, when
// given.
LoadResult LoadInfo(Script& script, const std::string& directory, RunLimits* limits = nullptr);

// The same for a script named by its host path (as given on the command
// line, not a DOS path): kNotOpened when it cannot be read, with `error`
// holding a one-line message that has not been written.
LoadResult LoadInfoFile(Script& script, const std::string& host_path, std::string& error,
                        RunLimits* limits = nullptr);

// The script path that `directory` leads to.
std::string ScriptPath(const std::string& directory);

// Where LoadInfo looks for the script, for people to read: the script path
// and the host path it stands for.
std::string ScriptLookedFor(const std::string& directory);

// Is `line` a section header? Its keyword is the text up to the first ']'
// after any leading ']', upper-cased.
bool IsSectionHeader(const std::string& line, bool& fatal);

#endif
