#include "installer/engine/messages.h"

#include "platform/console.h"

std::string ErrorBox(const std::vector<std::string>& text) {
  std::size_t width = text.empty() ? 0 : text.front().size();
  std::string out = "\t\t\xDA" + std::string(width, '\xC4') + "\xBF\n";
  for (const std::string& line : text) out += "\t\t\xB3" + line + "\xB3\n";
  out += "\t\t\xC0" + std::string(width, '\xC4') + "\xD9\n";
  return out;
}

void ShowUnknownKindBox() {
  PutText("\n\n" + ErrorBox({"  We have a serious problem in the main case of Keys  "}));
}

void ShowFatalLineBox() {
  PutText("\n\n" + ErrorBox({"  We have a serious problem in the fatal error case.   "}));
}

void ShowUnknownActionBox() {
  PutText("\n\n" + ErrorBox({"  We have a serious problem in the what to do section.  "}));
}

void ShowMemoryError() {
  ClearScreen();
  PutText("\n\n\n\n\n\n" + ErrorBox({"  I've received a memory error, your ",
                                     "  PC may not have enough memory to   ",
                                     "  perform the install.               "}));
}

void ShowEndOfInput() { PutText("ERROR: END OF INPUT\n"); }
