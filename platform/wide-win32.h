// The private part of the Win32 host files: host paths and command lines are
// code page 437 text, as the script and the user typed them; the system's
// wide (W) functions take and give UTF-16. Never the ANSI code page.
#ifndef KIT_PLATFORM_WIDE_WIN32_H
#define KIT_PLATFORM_WIDE_WIN32_H

#include <string>

#include "platform/cp437.h"

inline std::wstring Wide(const std::string& text) {
  std::u16string u = Cp437ToUtf16(text);
  return std::wstring(u.begin(), u.end());
}

// False when the text holds a character that code page 437 does not have.
inline bool Narrow(const std::wstring& text, std::string& out) {
  return Utf16ToCp437(std::u16string(text.begin(), text.end()), out);
}

#endif
