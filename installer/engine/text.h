// Small text rules shared by the steps: the script's upper case (a to z
// only, whatever the locale) and words taken the way the C library's
// strtok takes them.
#ifndef KIT_ENGINE_TEXT_H
#define KIT_ENGINE_TEXT_H

#include <string>

inline char UpperChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void UpperInPlace(std::string& text);
std::string UpperText(std::string text);

// The next token of `text` from `pos` on: separators in front are passed
// over, the token ends at the next separator, and that one separator is
// consumed. False when only separators are left.
bool NextToken(const std::string& text, std::size_t& pos, const char* separators,
               std::string& token);

#endif
