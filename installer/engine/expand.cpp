#include "installer/engine/expand.h"

#include "installer/engine/text.h"
#include "platform/console.h"

unsigned char FoldName(unsigned char name) {
  return static_cast<unsigned char>(UpperChar(static_cast<char>(name)));
}

const std::string* VarValue(const RunState& run, unsigned char name) {
  return run.vars[FoldName(name)].get();
}

std::string* NewVar(RunState& run, unsigned char name) {
  std::unique_ptr<std::string>& slot = run.vars[FoldName(name)];
  slot.reset();
  Allocate(run.limits);
  slot.reset(new std::string());
  return slot.get();
}

void ChrStr(const RunState& run, std::string& text) {
  ExpandText(text, run.vars, run.keep_quotes != 0);
}

void ExpandText(std::string& text, const VarTable& vars, bool keep_quotes) {
  const std::string in = text;
  std::string& out = text;
  out.clear();
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    char c = in[i];
    if (c == '\\') {
      if (i + 1 == n) {  // a backslash that ends the text stands for itself
        out += '\\';
        break;
      }
      char next = UpperChar(in[++i]);
      switch (next) {
        case 'N': out += '\n'; break;
        case 'T': out += '\t'; break;
        case 'R': out += '\r'; break;
        case '&': out += '&'; break;
        default: out += '\\'; break;  // the second character is dropped
      }
    } else if (c == '"') {
      if (keep_quotes) out += c;
    } else if (c == '&') {
      if (i + 1 == n) break;  // an ampersand that ends the text gives nothing
      const std::string* value = vars[FoldName(static_cast<unsigned char>(in[++i]))].get();
      if (value) out += *value;
    } else {
      out += c;
    }
  }
}

void ShowStr(const RunState& run, std::string& text) {
  ChrStr(run, text);
  PutText(text);
}
