/*
 * Rewrites script text in a single pass from left to right and keeps the variables it draws on.
 * ChrStr lends ExpandText the run's table and quote flag, and ShowStr prints the result. Names go
 * through FoldName both when stored and when looked up, so `&a` and `&A` share a slot.
 */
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
  // Emptied before Allocate, which may throw, so a failure cannot leave the old value behind.
  slot.reset();
  Allocate(run.limits);
  slot.reset(new std::string());
  return slot.get();
}

void ChrStr(const RunState& run, std::string& text, std::vector<ExpandNote>* notes) {
  ExpandText(text, run.vars, run.keep_quotes != 0, notes);
}

void ExpandText(std::string& text, const VarTable& vars, bool keep_quotes,
                std::vector<ExpandNote>* notes) {
  auto note = [notes](ExpandNoteKind kind, std::size_t at) {
    if (notes) notes->push_back({kind, at});
  };
  // The output is built in `text` itself, so the input is read from a copy.
  const std::string in = text;
  std::string& out = text;
  out.clear();
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    char c = in[i];
    if (c == '\\') {
      if (i + 1 == n) {  // a backslash that ends the text stands for itself
        note(ExpandNoteKind::kEndingBackslash, i);
        out += '\\';
        break;
      }
      char next = UpperChar(in[++i]);
      switch (next) {
        case 'N': out += '\n'; break;
        case 'T': out += '\t'; break;
        case 'R': out += '\r'; break;
        case '&': out += '&'; break;
        case '\\': out += '\\'; break;  // the one way to write a backslash
        default:                        // the second character is dropped
          // `i` is already on the second character, so i - 1 is the backslash: `C:\QUILL` gives
          // `C:\UILL` and a note at 2.
          note(ExpandNoteKind::kUnknownEscape, i - 1);
          out += '\\';
          break;
      }
    } else if (c == '"') {
      if (keep_quotes) out += c;
    } else if (c == '&') {
      if (i + 1 == n) {  // an ampersand that ends the text gives nothing
        note(ExpandNoteKind::kEndingAmpersand, i);
        break;
      }
      const std::string* value = vars[FoldName(static_cast<unsigned char>(in[++i]))].get();
      if (value) {
        // Appended without another scan, so backslashes and ampersands in a value stay, and no
        // value can refer to itself.
        out += *value;
      } else {
        note(ExpandNoteKind::kEmptyVariable, i - 1);
      }
    } else {
      out += c;
    }
  }
}

void ShowStr(const RunState& run, std::string& text) {
  ChrStr(run, text);
  PutText(text);
}
