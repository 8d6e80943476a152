// Code page 437, the PC's character set, and Unicode.
#ifndef KIT_PLATFORM_CP437_H
#define KIT_PLATFORM_CP437_H

#include <string>

// The Unicode code point of a code page 437 byte (0 to 127 stand for
// themselves).
unsigned Cp437ToUnicode(unsigned char c);

// Appends `text`, code page 437, to `out` as UTF-8.
void AppendCp437AsUtf8(const std::string& text, std::string& out);

#endif
