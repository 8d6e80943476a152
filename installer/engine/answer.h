// Key waits, answer lines, actions and labels: how a script branches.
#ifndef KIT_ENGINE_ANSWER_H
#define KIT_ENGINE_ANSWER_H

#include <string>

#include "installer/engine/run_state.h"

// What an answer line did: its key matched and its action stopped the run
// (the message has been written), its go-to was made, or its key did not
// match.
enum class AnswerResult { kStop, kGoTo, kNoMatch };

// Waits for an accepted key and sets the answer register: a letter in upper
// case, or the line's default for Enter and space. False when the input
// ended (the message has been written).
bool GetAnswer(RunState& run, const std::string& line);

// The key of an answer line: its first character that is not a space or a
// colon; 0 when it has none.
unsigned char AnswerKey(const std::string& line);
// The action text of an answer line: from its fourth character, ending
// before the character that ends the first word when that stands there.
std::string ActionText(const std::string& line);

// Compares the line's key with the answer register and, on a match, runs
// its action.
AnswerResult TryAnswer(RunState& run, const std::string& line);

// Runs an action text: true after a go-to, false when the run must stop
// (quit, unknown action, missing label; the message has been written).
bool DoAction(RunState& run, const std::string& action);

// What an action text asks for: 'G' with its label (a go-to), 'Q' (quit),
// or 0 (an unknown action).
char ActionKind(const std::string& action_text, std::string& label);

// The default of a key-wait line: the character after its last space, as
// written; 0 when there is none.
unsigned char KeyDefault(const std::string& line);

// LabelIndex of the run's script, writing "No match label, ERROR in the
// spect file.\n" when there is no such label.
int FindLabel(const RunState& run, const std::string& label);

#endif
