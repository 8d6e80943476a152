// Directory questions: a prompt, a typed directory or the default line, and
// the normalised answer kept in a variable.
#ifndef KIT_STEPS_ASK_PATH_H
#define KIT_STEPS_ASK_PATH_H

#include <string>

#include "installer/engine/run_state.h"

// Runs the question on line `line` with the line after it as its default.
// Returns 1 (the walk goes on after the default line), -1 when the value
// buffer cannot be allocated, 0 when the input ended (message written).
int AskPath(RunState& run, int line);

// Where the variable of a directory question stands: its first character
// that is neither '%' nor ':'; npos when it names none.
std::size_t QuestionNameAt(const std::string& line);

// Normalises a typed directory in place: drive, upper case, 8.3 names.
void ChkPath(std::string& value);

#endif
