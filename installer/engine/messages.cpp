/*
 * Builds and writes the installer's failure screens. Messages that end a run go to the console
 * first and then to NoteFailure, which keeps the text for the log and the exit status;
 * ShowMemoryError only writes, so its caller has to do the noting.
 */
#include "installer/engine/messages.h"

#include "installer/engine/run_log.h"
#include "platform/console.h"

std::string ErrorBox(const std::vector<std::string>& text) {
  // The first line alone sets the width of the frame, so callers must pad the other lines to the
  // same length.
  std::size_t width = text.empty() ? 0 : text.front().size();
  std::string out = "\t\t\xDA" + std::string(width, '\xC4') + "\xBF\n";
  for (const std::string& line : text) out += "\t\t\xB3" + line + "\xB3\n";
  out += "\t\t\xC0" + std::string(width, '\xC4') + "\xD9\n";
  return out;
}

namespace {

void ShowBox(RunState& run, const std::string& text) {
  PutText("\n\n" + ErrorBox({text}));
  // Cuts the padding off for the log: two spaces in front, and the ones behind by length. For "
  // ab  " the last non-space is at 3, so 3 - 1 = 2 characters from index 2 give "ab". The text
  // must therefore start with two spaces.
  NoteFailure(run, "the box \"" + text.substr(2, text.find_last_not_of(' ') - 1) + "\"");
}

}  // namespace

void ShowUnknownKindBox(RunState& run) {
  ShowBox(run, "  We have a serious problem in the main case of Keys  ");
}

void ShowFatalLineBox(RunState& run) {
  ShowBox(run, "  We have a serious problem in the fatal error case.   ");
}

void ShowUnknownActionBox(RunState& run) {
  ShowBox(run, "  We have a serious problem in the what to do section.  ");
}

void ShowMemoryError() {
  // Written whole and allocating nothing: there may be no memory left.
  static const char kScreen[] =
      "\n\n\n\n\n\n"
      "\t\t\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
      "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\n"
      "\t\t\xB3  I've received a memory error, your \xB3\n"
      "\t\t\xB3  PC may not have enough memory to   \xB3\n"
      "\t\t\xB3  perform the install.               \xB3\n"
      "\t\t\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
      "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9\n";
  ClearScreen();
  // sizeof also counts the closing NUL, which must not reach the screen.
  PutText(kScreen, sizeof kScreen - 1);
}

void ShowEndOfInput(RunState& run) { ShowFailure(run, "ERROR: END OF INPUT\n"); }

void ShowFailure(RunState& run, const std::string& message) {
  PutText(message);
  NoteFailure(run, message);
}
