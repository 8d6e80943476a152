// The PC character set of the script and the screen, for text that leaves
// the installer as UTF-8 (the log, the checker's diagnostics).
#ifndef KIT_ENGINE_CP437_H
#define KIT_ENGINE_CP437_H

#include <string>

// Bytes 128 to 255 become their Unicode characters; others stay as they are.
std::string Cp437ToUtf8(const std::string& text);

#endif
