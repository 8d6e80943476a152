#include "installer/engine/messages.h"

#include "installer/engine/run_log.h"
#include "platform/console.h"

std::string ErrorBox(const std::vector<std::string>& text) {
  std::size_t width = text.empty() ? 0 : text.front().size();
  std::string out = "\t\t\xDA" + std::string(width, '\xC4') + "\xBF\n";
  for (const std::string& line : text) out += "\t\t\xB3" + line + "\xB3\n";
  out += "\t\t\xC0" + std::string(width, '\xC4') + "\xD9\n";
  return out;
}

namespace {

void ShowBox(RunState& run, const std::string& text) {
  PutText("\n\n" + ErrorBox({text}));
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

void ShowMemoryError(RunState& run) {
  NoteFailure(run, "the memory-error screen");
  ClearScreen();
  PutText("\n\n\n\n\n\n" + ErrorBox({"  I've received a memory error, your ",
                                     "  PC may not have enough memory to   ",
                                     "  perform the install.               "}));
}

void ShowEndOfInput(RunState& run) { ShowFailure(run, "ERROR: END OF INPUT\n"); }

void ShowFailure(RunState& run, const std::string& message) {
  PutText(message);
  NoteFailure(run, message);
}
