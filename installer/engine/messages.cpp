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
  PutText(kScreen, sizeof kScreen - 1);
}

void ShowEndOfInput() { PutText("ERROR: END OF INPUT\n"); }
