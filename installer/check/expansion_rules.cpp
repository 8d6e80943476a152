// The expanded parts of lines, as the expansion itself reports them:
// escapes it does not know, variables that no question asks.
#include "installer/check/rules.h"
#include "installer/engine/expand.h"
#include "installer/engine/text.h"

namespace {

// The part of a line that is expanded, by line kind, and where it starts;
// false when the line is not expanded.
bool ExpandedPart(const RunState& run, const ScriptFacts& facts, int n, std::size_t& at,
                  std::string& part) {
  const std::string& line = LineText(run, n);
  at = 0;
  switch (facts.kind[static_cast<std::size_t>(n)]) {
    case kDisplay:
    case kDefault:
    case kSpaceCheck:
    case kDosLine: part = line; return true;
    case kExistCheck: at = 2; break;
    case kQuestion: {
      std::size_t colon = line.find(':');
      if (colon == std::string::npos) return false;
      at = colon + 2;
      break;
    }
    case kMergeLine: {
      const Section& s =
          run.sections[static_cast<std::size_t>(facts.section_of[static_cast<std::size_t>(n)])];
      if (n < s.first + 2) {
        part = line;
        return true;
      }
      if (line.find(':') != 3 || UpperText(line.substr(0, 3)) != "ADD") return false;
      at = 4;
      break;
    }
    default: return false;
  }
  if (at >= line.size()) return false;
  part = line.substr(at);
  return true;
}

// A line longer than 255 characters is stored in pieces: the column of
// this piece's first character in its file line.
std::size_t PieceStart(const RunState& run, int n) {
  std::size_t start = 0;
  while (n > 0 && Continued(run, static_cast<std::size_t>(n))) {
    --n;
    start += LineText(run, n).size();
  }
  return start;
}

void ReportEscapes(const RunState& run, int n, const std::string& part, std::size_t column,
                   const std::vector<ExpandNote>& notes, RunState& vars, bool quotes,
                   std::vector<Diagnostic>& out) {
  std::string fixed;
  std::size_t first = std::string::npos, count = 0, last = 0;
  for (const ExpandNote& note : notes) {
    if (note.kind != ExpandNoteKind::kUnknownEscape) continue;
    if (first == std::string::npos) first = note.at;
    fixed += part.substr(last, note.at - last) + "\\";
    last = note.at;
    ++count;
  }
  fixed += part.substr(last);
  if (count > 0) {
    std::string becomes = part;
    const int keep = vars.keep_quotes;
    vars.keep_quotes = quotes ? 1 : 0;
    ChrStr(vars, becomes);
    vars.keep_quotes = keep;
    Report(out, run, n, true, "unknown-escape",
           Shown(part.substr(first, 2)) + " is no escape (they are \\N, \\T, \\R, \\& and \\\\): "
               "the pair gives one backslash and the " +
               Shown(part.substr(first + 1, 1)) + " is lost, so " + Shown(part) + " becomes " +
               Shown(becomes) +
               (count > 1 ? " (" + std::to_string(count) + " such escapes on the line)" : "") +
               "; write '\\\\' for a backslash: " + Shown(fixed),
           static_cast<int>(column + first));
  }
  for (const ExpandNote& note : notes) {
    if (note.kind != ExpandNoteKind::kEndingBackslash) continue;
    Report(out, run, n, false, "unknown-escape",
           "the text ends with a single backslash, which starts an escape with nothing after it "
           "(this installer keeps it as a backslash); write '\\\\' for a backslash: " +
               Shown(part.substr(0, note.at) + "\\\\"),
           static_cast<int>(column + note.at));
  }
}

void ReportVariables(const RunState& run, int n, const std::string& part, std::size_t column,
                     const std::vector<ExpandNote>& notes, std::vector<Diagnostic>& out) {
  std::string seen;
  for (const ExpandNote& note : notes) {
    const int col = static_cast<int>(column + note.at);
    if (note.kind == ExpandNoteKind::kEndingAmpersand) {
      Report(out, run, n, false, "unset-variable",
             "an '&' at the end of a text gives nothing; write '\\&' for an ampersand", col);
      continue;
    }
    if (note.kind != ExpandNoteKind::kEmptyVariable) continue;
    const unsigned char name = FoldName(static_cast<unsigned char>(part[note.at + 1]));
    if (seen.find(static_cast<char>(name)) != std::string::npos) continue;
    seen += static_cast<char>(name);
    const bool letter = (name >= 'A' && name <= 'Z') || (name >= '0' && name <= '9');
    Report(out, run, n, false, "unset-variable",
           Shown(part.substr(note.at, 2)) + " refers to variable " +
               Shown(std::string(1, static_cast<char>(name))) +
               ", which no question asks: it expands to nothing, both characters vanish; " +
               (letter ? "ask it ('%" + std::string(1, static_cast<char>(name)) +
                             ": prompt') or write '\\&' for an ampersand"
                       : std::string("write '\\&' for an ampersand")),
           col);
  }
}

}  // namespace

void CheckExpansions(const RunState& run, const ScriptFacts& facts, std::vector<Diagnostic>& out) {
  // Every variable a question asks holds a value here: only the others
  // are reported. Shown, a value is its reference as written.
  RunState asked;
  for (unsigned char name : facts.asked) {
    *NewVar(asked, name) = "&" + std::string(1, static_cast<char>(name));
  }
  for (std::size_t i = 0; i < run.lines.size(); ++i) {
    const int n = static_cast<int>(i);
    std::size_t at;
    std::string part;
    if (!ExpandedPart(run, facts, n, at, part)) continue;
    const bool add_line = facts.kind[i] == kMergeLine && at == 4;
    std::vector<ExpandNote> notes;
    std::string expanded = part;
    ChrStr(asked, expanded, &notes);
    const std::size_t column = PieceStart(run, n) + at + 1;
    ReportEscapes(run, n, part, column, notes, asked, add_line, out);
    ReportVariables(run, n, part, column, notes, out);
  }
}
