// Text expansion against what its rules promise: variables in, double
// quotes out unless kept, and the output never longer than the input with
// every reference replaced by the longest value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "installer/engine/expand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  RunState run;
  run.vars['A'].reset(new std::string("C:\\WINDOWS"));
  run.vars['B'].reset(new std::string("D:\\APP DIR"));
  run.vars['&'].reset(new std::string("amp"));
  run.keep_quotes = data[0] & 1;
  std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string text = in;
  ChrStr(run, text);
  std::size_t refs = 0, quotes_in = 0;
  for (char c : in) {
    refs += c == '&';
    quotes_in += c == '"';
  }
  if (text.size() > in.size() + refs * 10) Finding("expansion longer than its parts");
  std::size_t quotes_out = 0;
  for (char c : text) quotes_out += c == '"';
  if (!run.keep_quotes && quotes_out != 0) Finding("a double quote kept");
  if (run.keep_quotes && quotes_out > quotes_in) Finding("a double quote made");
  // An escape-free, reference-free text is itself, less its quotes.
  if (in.find_first_of("\\&") == std::string::npos) {
    std::string expect;
    for (char c : in) {
      if (c != '"' || run.keep_quotes) expect += c;
    }
    if (text != expect) Finding("plain text changed");
  }
  return 0;
}
