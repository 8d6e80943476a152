/*
 * Turns a key press into a move through the script. GetAnswer puts the key in run.answer,
 * TryAnswer holds that register against one answer line, and a match passes the line's action text
 * to DoAction. ActionKind sorts the action, and the outcome is left in RunState: a go-to sets
 * cursor, a quit sets quit, and anything else is noted as a failure.
 */
#include "installer/engine/answer.h"

#include <cctype>

#include "installer/engine/messages.h"
#include "installer/engine/run_log.h"
#include "installer/engine/text.h"
#include "platform/console.h"

namespace {

bool EndsWord(char c) { return c == ' ' || c == ':' || c == '\n'; }

}  // namespace

unsigned char KeyDefault(const std::string& line) {
  std::size_t space = line.rfind(' ');
  if (space == std::string::npos || space + 1 == line.size()) return 0;
  return static_cast<unsigned char>(line[space + 1]);
}

bool GetAnswer(RunState& run, const std::string& line) {
  for (;;) {
    int key = ReadKey();
    if (key < 0) {
      ShowEndOfInput(run);
      return false;
    }
    // Folding first lets one range test accept both cases. A key that is no letter, Enter or space
    // falls through, and the wait goes on.
    if (key >= 'a' && key <= 'z') key = UpperChar(static_cast<char>(key));
    if (key == 13 || key == 32) {
      run.answer = KeyDefault(line);
      LogAt(run, std::string(key == 13 ? "Enter" : "space") +
                     (run.answer ? ": the default " + std::string(1, static_cast<char>(run.answer))
                                 : ": no default, no key"));
      return true;
    }
    if (key >= 'A' && key <= 'Z') {
      run.answer = static_cast<unsigned char>(key);
      LogAt(run, "key " + std::string(1, static_cast<char>(key)) + " pressed");
      return true;
    }
  }
}

unsigned char AnswerKey(const std::string& line) {
  for (char c : line) {
    if (!EndsWord(c)) return static_cast<unsigned char>(c);
  }
  return 0;
}

std::string ActionText(const std::string& line) {
  if (line.size() <= 3) return std::string();
  std::size_t key = 0;
  while (key < line.size() && EndsWord(line[key])) ++key;
  std::size_t end = key;
  while (end < line.size() && !EndsWord(line[end])) ++end;
  // `end` is where the first word stops. In `YESNO: G INSTALL` it is 5, so the two characters from
  // index 3 give `NO`; in `Y: G INSTALL` it is 1, and everything from the fourth character on is
  // the action.
  if (end < line.size() && end >= 3) return line.substr(3, end - 3);
  return line.substr(3);
}

AnswerResult TryAnswer(RunState& run, const std::string& line) {
  unsigned char key = AnswerKey(line);
  // Without the test for 0, a line with no key would match an empty register.
  if (key == 0 || key != run.answer) return AnswerResult::kNoMatch;
  return DoAction(run, ActionText(line)) ? AnswerResult::kGoTo : AnswerResult::kStop;
}

char ActionKind(const std::string& action_text, std::string& label) {
  std::string text = UpperText(action_text);
  std::size_t start = text.find_first_not_of(':');
  if (start == std::string::npos) start = text.size();
  // `::G END: comment` starts at 2 and ends at 7, which leaves `G END`.
  std::size_t end = text.find_first_of(":\n", start);
  std::string action =
      text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  label.clear();
  if (!action.empty() && action[0] == 'G') {
    std::size_t space = action.rfind(' ');
    // Without a space the label is what follows the G.
    label = space == std::string::npos ? action.substr(1) : action.substr(space + 1);
    return 'G';
  }
  if (!action.empty() && action[0] == 'Q') return 'Q';
  return 0;
}

bool DoAction(RunState& run, const std::string& action_text) {
  std::string label;
  char kind = ActionKind(action_text, label);
  if (kind == 'G') {
    int index = FindLabel(run, label);
    if (index < 0) {
      NoteFailure(run, "No match label, ERROR in the spect file. (a go-to names the label " +
                           Quoted(label) + ", which no section has)");
      return false;
    }
    LogAt(run, "go-to " + Quoted(label));
    // One before the target, because the runner advances the cursor afterwards; section 0
    // therefore gives -1.
    run.cursor = index - 1;
    return true;
  }
  if (kind == 'Q') {
    run.quit = true;
    // False as for an error; run.quit is what tells the two apart.
    return false;
  }
  ShowUnknownActionBox(run);
  run.failure += " (the action " + Quoted(action_text) + " is neither a go-to nor a quit)";
  return false;
}

int FindLabel(const RunState& run, const std::string& label) {
  const int index = run.script ? LabelIndex(*run.script, label) : -1;
  if (index < 0) PutText("No match label, ERROR in the spect file.\n");
  return index;
}
