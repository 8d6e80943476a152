// Small text rules shared by the steps: the script's upper case (the
// program's one case folding) and words taken the way the C library's
// strtok takes them.
#ifndef KIT_ENGINE_TEXT_H
#define KIT_ENGINE_TEXT_H

#include <string>

#include "platform/ascii_case.h"

// The next token of `text` from `pos` on: separators in front are passed
// over, the token ends at the next separator, and that one separator is
// consumed. False when only separators are left.
bool NextToken(const std::string& text, std::size_t& pos, const char* separators,
               std::string& token);

#endif
