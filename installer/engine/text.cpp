/*
 * Splits text without changing it: pos carries the place from call to call, and token keeps its
 * old value when the result is false.
 */
#include "installer/engine/text.h"

bool NextToken(const std::string& text, std::size_t& pos, const char* separators,
               std::string& token) {
  std::size_t start = text.find_first_not_of(separators, pos);
  if (start == std::string::npos) {
    pos = text.size();
    return false;
  }
  std::size_t end = text.find_first_of(separators, start);
  if (end == std::string::npos) end = text.size();
  token = text.substr(start, end - start);
  pos = end < text.size() ? end + 1 : end;
  return true;
}
