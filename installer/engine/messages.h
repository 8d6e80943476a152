// The installer's error boxes and fixed messages.
#ifndef KIT_ENGINE_MESSAGES_H
#define KIT_ENGINE_MESSAGES_H

#include <string>
#include <vector>

#include "installer/engine/run_state.h"

// A box in the PC character set: every line starts with two tabs and ends
// with a line feed; the text lines stand between vertical bars as given.
std::string ErrorBox(const std::vector<std::string>& text);

// Each of these ends the run: the failure is noted in `run` for the log
// and the exit status.
//
// "\n\n" and the box for a section of unknown kind.
void ShowUnknownKindBox(RunState& run);
// "\n\n" and the box for a line a [FATALERROR] section cannot carry out.
void ShowFatalLineBox(RunState& run);
// "\n\n" and the box for an action that is neither a go-to nor a quit.
void ShowUnknownActionBox(RunState& run);
// The screen for exhausted memory: cleared, six line feeds, the box;
// written without allocating anything. The caller notes the failure.
void ShowMemoryError();
// The standard input has ended while a key or a line was awaited.
void ShowEndOfInput(RunState& run);
// A plain failure line of a step, such as "Error in function MakeDir!!\n".
void ShowFailure(RunState& run, const std::string& message);

#endif
