// Case folding for the whole program: ASCII letters only, whatever the
// locale, as DOS names, the script's keywords and labels compare. It
// depends on nothing, so every floor, host files included, may use it.
#ifndef KIT_PLATFORM_ASCII_CASE_H
#define KIT_PLATFORM_ASCII_CASE_H

#include <string>

inline char UpperChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline char LowerChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline void UpperInPlace(std::string& text) {
  for (char& c : text) c = UpperChar(c);
}

inline std::string UpperText(std::string text) {
  UpperInPlace(text);
  return text;
}

inline std::string LowerText(std::string text) {
  for (char& c : text) c = LowerChar(c);
  return text;
}

#endif
