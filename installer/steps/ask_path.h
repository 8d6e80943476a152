// Directory questions: a prompt, a typed directory or the default line, and
// the normalised answer kept in a variable.
#ifndef KIT_STEPS_ASK_PATH_H
#define KIT_STEPS_ASK_PATH_H

#include <string>

#include "installer/engine/run_state.h"

// What a directory question did: a value was taken (the walk goes on after
// the default line), or the input ended (the message has been written).
// A value buffer that cannot be allocated is a std::bad_alloc.
enum class AskResult { kAnswered, kInputEnded };

// Runs the question on line `line` with the line after it as its default.
AskResult AskPath(RunState& run, int line);

// Where the variable of a directory question stands: its first character
// that is neither '%' nor ':'; npos when it names none.
std::size_t QuestionNameAt(const std::string& line);

// Where the prompt of a directory question starts: two characters after
// its first colon; the end of the line (an empty prompt) when it has no
// colon or ends within those two characters.
std::size_t QuestionPromptAt(const std::string& line);

// Normalises a typed directory in place: drive, upper case, 8.3 names.
void ChkPath(std::string& value);

#endif
