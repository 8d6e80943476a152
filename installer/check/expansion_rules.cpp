// The expanded parts of lines, as the expansion itself reports them:
// escapes it does not know, variables that no question asks.
#include "installer/check/rules.h"
#include "installer/engine/expand.h"
#include "installer/engine/text.h"
#include "installer/steps/ask_path.h"
#include "installer/steps/merge.h"

namespace {

// The part of a line that is expanded, by line kind, and where it starts;
// false when the line is not expanded.
bool ExpandedPart(const Script& script, const ScriptFacts& facts, int n, std::size_t& at,
                  std::string& part) {
  const std::string& line = LineText(script, n);
  at = 0;
  switch (facts.kind[static_cast<std::size_t>(n)]) {
    case LineKind::kDisplay:
    case LineKind::kDefault:
    case LineKind::kSpaceCheck:
    case LineKind::kDosLine: part = line; return true;
    case LineKind::kExistCheck: at = 2; break;
    case LineKind::kQuestion: at = QuestionPromptAt(line); break;
    case LineKind::kMergeLine: {
      const Section& s =
          script.sections[static_cast<std::size_t>(facts.section_of[static_cast<std::size_t>(n)])];
      // The first two lines of a merge section are expanded whole; after them only ADD lines are,
      // and an ERASE line gives false.
      if (n < s.first + 2) {
        part = line;
        return true;
      }
      std::string text;
      if (!AddLine(line, text)) return false;
      at = 4;  // after "ADD:"
      break;
    }
    default: return false;
  }
  // With nothing after the prefix there is no text to expand; the test also keeps substr from
  // throwing when `at` lies beyond the end.
  if (at >= line.size()) return false;
  part = line.substr(at);
  return true;
}

// A line longer than 255 characters is stored in pieces: the column of
// this piece's first character in its file line.
std::size_t PieceStart(const Script& script, int n) {
  std::size_t start = 0;
  // Walks back to the piece that begins the file line, adding up the lengths passed. With two
  // pieces of 255 characters before this one the result is 510, so its first character is in
  // column 511.
  while (n > 0 && Continued(script, static_cast<std::size_t>(n))) {
    --n;
    start += LineText(script, n).size();
  }
  return start;
}

void ReportEscapes(const Script& script, int n, const std::string& part, std::size_t column,
                   const std::vector<ExpandNote>& notes, const VarTable& vars, bool quotes,
                   std::vector<Diagnostic>& out) {
  std::string fixed;
  std::size_t first = std::string::npos, count = 0, last = 0;
  // Builds the corrected text by putting one more backslash in front of each unknown escape. For
  // C:\QUILL the note is at 2: 'C:' and a backslash are added, `last` becomes 2, and the rest,
  // '\QUILL', completes C:\\QUILL. The notes must come in ascending order, or the length note.at -
  // last would wrap around.
  for (const ExpandNote& note : notes) {
    if (note.kind != ExpandNoteKind::kUnknownEscape) continue;
    if (first == std::string::npos) first = note.at;
    fixed += part.substr(last, note.at - last) + "\\";
    last = note.at;
    ++count;
  }
  fixed += part.substr(last);
  // All unknown escapes of a line share one report, placed at the first of them. The text is
  // expanded again here because the caller passes only the notes.
  if (count > 0) {
    std::string becomes = part;
    ExpandText(becomes, vars, quotes);
    Report(out, script, n, true, "unknown-escape",
           Shown(part.substr(first, 2)) +
               " is no escape (they are \\N, \\T, \\R, \\& and \\\\): "
               "the pair gives one backslash and the " +
               Shown(part.substr(first + 1, 1)) + " is lost, so " + Shown(part) + " becomes " +
               Shown(becomes) +
               (count > 1 ? " (" + std::to_string(count) + " such escapes on the line)" : "") +
               "; write '\\\\' for a backslash: " + Shown(fixed),
           static_cast<int>(column + first));
  }
  for (const ExpandNote& note : notes) {
    if (note.kind != ExpandNoteKind::kEndingBackslash) continue;
    Report(out, script, n, false, "unknown-escape",
           "the text ends with a single backslash, which starts an escape with nothing after it "
           "(this installer keeps it as a backslash); write '\\\\' for a backslash: " +
               Shown(part.substr(0, note.at) + "\\\\"),
           static_cast<int>(column + note.at));
  }
}

void ReportVariables(const Script& script, int n, const std::string& part, std::size_t column,
                     const std::vector<ExpandNote>& notes, std::vector<Diagnostic>& out) {
  std::string seen;
  for (const ExpandNote& note : notes) {
    const int col = static_cast<int>(column + note.at);
    // Dealt with first, as no name follows this '&' for the code below to read.
    if (note.kind == ExpandNoteKind::kEndingAmpersand) {
      Report(out, script, n, false, "unset-variable",
             "an '&' at the end of a text gives nothing; write '\\&' for an ampersand", col);
      continue;
    }
    if (note.kind != ExpandNoteKind::kEmptyVariable) continue;
    // Names are folded before the lookup in `seen`, so &d and &D on one line give a single report.
    const unsigned char name = FoldName(static_cast<unsigned char>(part[note.at + 1]));
    if (seen.find(static_cast<char>(name)) != std::string::npos) continue;
    seen += static_cast<char>(name);
    // Only a letter or digit is offered as a question to ask; for the blank in 'Tom & Jerry' an
    // escaped ampersand is the sole advice.
    const bool letter = (name >= 'A' && name <= 'Z') || (name >= '0' && name <= '9');
    Report(out, script, n, false, "unset-variable",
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

void CheckExpansions(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out) {
  // Every variable a question asks holds a value here: only the others
  // are reported. Shown, a value is its reference as written.
  VarTable asked;
  for (unsigned char name : facts.asked) {
    asked[name].reset(new std::string("&" + std::string(1, static_cast<char>(name))));
  }
  for (std::size_t i = 0; i < script.lines.size(); ++i) {
    const int n = static_cast<int>(i);
    std::size_t at;
    std::string part;
    if (!ExpandedPart(script, facts, n, at, part)) continue;
    // A merge line expanded whole has `at` 0, so 4 can only mean an ADD line.
    const bool add_line = facts.kind[i] == LineKind::kMergeLine && at == 4;
    std::vector<ExpandNote> notes;
    // ExpandText changes its argument, while the note positions are used as indexes into the
    // unexpanded part. The copy is dropped afterwards; only the notes are wanted.
    std::string expanded = part;
    ExpandText(expanded, asked, false, &notes);
    // Counted from 1. For the line COPY A:\\X &T the piece start and `at` are both 0, so the
    // column is 1, and the '&' at index 11 is reported in column 12.
    const std::size_t column = PieceStart(script, n) + at + 1;
    ReportEscapes(script, n, part, column, notes, asked, add_line, out);
    ReportVariables(script, n, part, column, notes, out);
  }
}
