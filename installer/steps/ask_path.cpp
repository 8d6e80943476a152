#include "installer/steps/ask_path.h"

#include "installer/engine/expand.h"
#include "installer/engine/messages.h"
#include "installer/engine/run_log.h"
#include "installer/engine/text.h"
#include "platform/console.h"
#include "platform/drives.h"

namespace {

// A variable's value holds at most this many characters.
const std::size_t kMaxValue = 255;

// One 8.3 component: at most 8 characters before the first dot and 3 after
// it; further dots belong to the extension.
std::string ShortName(const std::string& piece) {
  std::size_t dot = piece.find('.');
  if (dot == std::string::npos) return piece.substr(0, 8);
  return piece.substr(0, dot).substr(0, 8) + "." + piece.substr(dot + 1, 3);
}

// The value ends at the first line feed that follows a character other
// than a line feed; line feeds at its very start stay.
void CutAtLineFeed(std::string& value) {
  std::size_t first = value.find_first_not_of('\n');
  if (first == std::string::npos) return;
  std::size_t lf = value.find('\n', first);
  if (lf != std::string::npos) value.resize(lf);
}

}  // namespace

void ChkPath(std::string& value) {
  if (value.size() == 1) value += ':';
  // Without a drive the path is taken from the root of the current drive.
  if (value.size() < 2 || (value[1] != ':' && value[1] != '\\')) {
    value = std::string(1, CurrentDrive()) + ":" + value;
  }
  UpperInPlace(value);

  std::string result;
  std::size_t pos = 0;
  std::string piece;
  // Only the first piece ends at a colon: a later colon is part of a name.
  if (NextToken(value, pos, ":\\\n", piece)) {
    if (piece.size() < 3) {
      result = std::string(1, piece[0]) + ":";
    } else {
      result = "\\" + piece;
    }
    while (NextToken(value, pos, "\\\n", piece)) result += "\\" + ShortName(piece);
  }
  value = result;
}

std::size_t QuestionNameAt(const std::string& line) { return line.find_first_not_of("%:"); }

std::size_t QuestionPromptAt(const std::string& line) {
  std::size_t colon = line.find(':');
  return colon != std::string::npos && colon + 2 < line.size() ? colon + 2 : line.size();
}

AskResult AskPath(RunState& run, int line) {
  const std::string& question = LineText(run, line);

  std::size_t name_at = QuestionNameAt(question);
  bool named = name_at != std::string::npos;
  unsigned char name = named ? static_cast<unsigned char>(question[name_at]) : 0;

  // A line without a name still asks, so that the answers stay in step with
  // the questions; its answer is kept nowhere.
  std::string unnamed;
  std::string* value = &unnamed;
  if (named) {
    value = NewVar(run, name);
  }

  // The new value is empty here, so a reference to it in the prompt gives
  // nothing.
  std::string prompt = question.substr(QuestionPromptAt(question));
  ChrStr(run, prompt);
  PutText(prompt);

  int row = 0, column = 0;
  GetCursor(row, column);

  if (!ReadLine(*value)) {
    // No answer came: the variable is left unset rather than empty, so that
    // nothing later takes an empty text for a directory the user gave.
    if (named) run.vars[FoldName(name)].reset();
    ShowEndOfInput(run);
    return AskResult::kInputEnded;
  }

  const std::string typed = *value;
  if (value->empty()) {
    // The default line is expanded where the prompt stood; the last line of
    // the script has an empty default.
    std::string fallback = LineText(run, line + 1);
    ChrStr(run, fallback);
    *value = fallback.substr(0, kMaxValue);
    SetCursor(row, column);
    PutText(*value);
  } else {
    ChkPath(*value);
    if (value->size() > kMaxValue) value->resize(kMaxValue);
  }
  CutAtLineFeed(*value);
  UpperInPlace(*value);
  LogAt(run, "directory " + (named ? std::string(1, static_cast<char>(FoldName(name))) : "(none)") +
                 (typed.empty() ? " by default: " : " typed " + Quoted(typed) + ": ") +
                 Quoted(*value));
  return AskResult::kAnswered;
}
