// Section headers and labels.
#include <algorithm>

#include "installer/check/rules.h"
#include "installer/engine/text.h"

namespace {

const char* const kKinds[] = {"QUESTIONS", "DOS", "CONFIRM", "MERGE", "FATALERROR"};

// A line that is not a header but starts, after any blanks, with '[':
// the text in its brackets, and what follows the closing one.
bool Bracketed(const std::string& line, std::size_t& at, std::string& inner, std::string& rest) {
  // For '  [Dos]:RUN' this gives `at` 2, `inner` 'Dos' and `rest` ':RUN'. `inner` and `rest` are
  // set only when the result is true.
  at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '[') return false;
  std::size_t close = line.find(']', at);
  // Without a closing bracket everything after '[' is the inner text, so '[DOS' can still be
  // recognised as a keyword.
  inner = line.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
  rest = close == std::string::npos ? std::string() : line.substr(close + 1);
  return true;
}

// The keyword a bracketed text seems meant to be; empty for none.
std::string MeantKind(const std::string& inner) {
  std::string word;
  // Blanks, underscores and hyphens are dropped, so '[Fatal Error]' becomes FATALERROR, an exact
  // match.
  for (char c : inner) {
    if (c != ' ' && c != '\t' && c != '_' && c != '-') word += UpperChar(c);
  }
  // The longest keyword has 10 letters and at most two edits are allowed, so no word over 14
  // characters can match.
  if (word.empty() || word.size() > 14) return std::string();
  for (const char* kind : kKinds) {
    const std::string k = kind;
    // Short keywords allow one edit and longer ones two: DSO is one swap from DOS, but DISK needs
    // two edits and matches nothing.
    const std::size_t limit = k.size() <= 5 ? 1u : 2u;
    if (EditDistance(word, k, limit) <= limit) return k;
  }
  return std::string();
}

// A single character such as '.' or '=', or a tab, makes this false, and the line is then not
// reported as an unknown section.
bool PlainWord(const std::string& inner) {
  if (inner.empty()) return false;
  for (char c : inner) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == ' ' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// What becomes of a line of this kind that was meant as a header.
std::string Fate(const Script& script, const ScriptFacts& facts, int n) {
  const std::size_t i = static_cast<std::size_t>(n);
  // Such a line belongs to no section, so this has to come before section_of is used as an index.
  if (facts.kind[i] == LineKind::kOutside)
    return "lines before the first header are never carried out";
  const Section& s = script.sections[static_cast<std::size_t>(facts.section_of[i])];
  std::string where =
      "it is a line of the " + KindName(s.type) + " section of line " + std::to_string(s.file_line);
  switch (facts.kind[i]) {
    case LineKind::kAnswer: return where + ", an answer line that never matches";
    case LineKind::kDosLine: return where + ", run as a command";
    case LineKind::kFatalLine:
      return where + ", which stops the run with the fatal error box there";
    case LineKind::kMergeLine: return where + ", which the merge takes by its position";
    default: return where;
  }
}

// The findings here are all warnings. A label may be reported both as too long and for a blank,
// but one with a blank is not looked at for duplicates.
void CheckLabels(const Script& script, std::vector<Diagnostic>& out) {
  for (int s = 0; s <= script.last_section; ++s) {
    const Section& section = script.sections[static_cast<std::size_t>(s)];
    if (section.type == SectionKind::kSeparator) continue;
    Diagnostic d;
    d.line = section.file_line;
    const std::string& label = section.label;
    // The stored label is already cut, so the length is measured in the header, after its last
    // colon: '[DOS]:RUN' has 9 characters and its colon at 5, which leaves 9 - 5 - 1 = 3.
    std::size_t colon = section.header.rfind(':');
    if (colon != std::string::npos && section.header.size() - colon - 1 > kMaxLabel) {
      out.push_back({d.line, false, "long-label",
                     "the label is longer than 79 characters: it is cut to " + Shown(label) +
                         ", which a go-to must then name; shorten it"});
    }
    if (label.find(' ') != std::string::npos || label.find('\t') != std::string::npos) {
      std::string fixed;
      for (char c : label) {
        if (c != ' ' && c != '\t') fixed += c;
      }
      out.push_back({d.line, false, "label-space",
                     "the label " + Shown(label) +
                         " holds a blank: a go-to takes its label from after its last space, "
                         "so no go-to can reach this section; write " +
                         Shown(fixed.empty() ? "NAME" : fixed)});
      continue;
    }
    if (label.empty()) continue;
    // The label table holds each label's first section.
    const int first = LabelIndex(script, label);
    if (first != s) {
      out.push_back(
          {d.line, false, "duplicate-label",
           "the label " + Shown(label) + " is also that of the section at line " +
               std::to_string(script.sections[static_cast<std::size_t>(first)].file_line) +
               ": a go-to always reaches that one, never this; give this section a "
               "label of its own"});
    }
  }
}

}  // namespace

// The lines a line meant as a header takes with it: the rest of its
// section, up to the next such line. Per line of the table, the line that
// took it, or -1.
std::vector<int> TakenBy(const Script& script, const ScriptFacts& facts) {
  std::vector<int> taken(script.lines.size(), -1);
  int by = -1;
  for (std::size_t i = 0; i < script.lines.size(); ++i) {
    // A real header ends the reach of a misspelled one.
    if (i > 0 && facts.section_of[i] != facts.section_of[i - 1]) by = -1;
    std::size_t at;
    std::string inner, rest;
    // A default is a value, so a '[' that begins it does not suggest a header, and lines before
    // the first header have no section whose lines could be taken.
    const bool meant = facts.kind[i] != LineKind::kDefault && facts.kind[i] != LineKind::kOutside &&
                       Bracketed(script.lines[i], at, inner, rest) && !MeantKind(inner).empty();
    if (meant) {
      by = static_cast<int>(i);
    } else {
      // A line meant as a header keeps -1 itself. With '[DSO]' at index 2 and two plain lines
      // after it in the same section, entries 3 and 4 become 2.
      taken[i] = by;
    }
  }
  return taken;
}

// Must accept the same lines as the two reports in CheckHeaders, because the hints for missing
// labels send the reader to such a line to correct it. In a merge, or before the first header,
// only a near keyword counts, not just any plain word.
bool ReportedAsHeader(const std::string& line, LineKind kind) {
  std::size_t at;
  std::string inner, rest;
  if (kind == LineKind::kDefault || !Bracketed(line, at, inner, rest)) return false;
  if (!MeantKind(inner).empty()) return true;
  return at == 0 && PlainWord(inner) && kind != LineKind::kMergeLine && kind != LineKind::kOutside;
}

void CheckHeaders(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out) {
  // The file line is tested too, since the first stored line need not be the first of the file. A
  // line shorter than three characters simply compares unequal.
  if (!script.lines.empty() && script.lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0 &&
      script.file_lines[0] == 1) {
    Report(out, script, 0, true, "bom",
           "the file begins with a UTF-8 byte order mark: its first line is not read as "
           "written (a header there is not one) and the three bytes show as " +
               Shown("\xEF\xBB\xBF") + "; save the script as code page 437 text without it");
  }
  // There is no return here: lines before the first header are still examined below, so a
  // misspelled header that led to this is reported as well.
  if (script.sections.empty()) {
    Report(out, script, -1, true, "no-sections",
           "the script has no section header, so nothing runs; sections begin with "
           "[QUESTIONS], [CONFIRM], [DOS], [MERGE] or [FATALERROR] in column 1");
  }
  const std::vector<int> taken = TakenBy(script, facts);
  for (std::size_t i = 0; i < script.lines.size(); ++i) {
    const std::string& line = script.lines[i];
    const int n = static_cast<int>(i);
    std::size_t at;
    std::string inner, rest;
    if (facts.kind[i] == LineKind::kDefault || !Bracketed(line, at, inner, rest)) continue;
    const std::string meant = MeantKind(inner);
    if (!meant.empty()) {
      std::string why = at > 0 ? "a header starts in column 1"
                               : "the keyword must be written exactly and end at ']'";
      // The lines it takes along are named here, once.
      std::size_t last = i;
      while (last + 1 < taken.size() && taken[last + 1] == n) ++last;
      std::string along;
      if (last > i && facts.kind[i] != LineKind::kOutside) {
        const Section& s = script.sections[static_cast<std::size_t>(facts.section_of[i])];
        const int from = FileLine(script, n + 1), to = FileLine(script, static_cast<int>(last));
        along =
            (from == to ? "; line " + std::to_string(from) + " is"
                        : "; lines " + std::to_string(from) + "-" + std::to_string(to) + " are") +
            " read as part of the " + KindName(s.type) + " section above too";
      }
      // `rest` goes into the advice unchanged, so ' [Dos]:RUN' is answered with '[DOS]:RUN' and
      // keeps its label.
      Report(out, script, n, true, "not-a-header",
             Shown(line) + " looks like the header [" + meant + "] but is not one (" + why + "): " +
                 Fate(script, facts, n) + along + "; write " + Shown("[" + meant + "]" + rest));
    } else if (at == 0 && PlainWord(inner) && facts.kind[i] != LineKind::kMergeLine &&
               facts.kind[i] != LineKind::kOutside) {
      // A line that is run as a command or that stops the run with the fatal error box is an
      // error; of any other kind it is a warning.
      const bool harmful =
          facts.kind[i] == LineKind::kDosLine || facts.kind[i] == LineKind::kFatalLine;
      Report(out, script, n, harmful, "unknown-section",
             Shown(line) +
                 " is no section header (the kinds are [QUESTIONS], [CONFIRM], [DOS], "
                 "[MERGE] and [FATALERROR]): " +
                 Fate(script, facts, n) + "; write one of those headers, or " + Shown("\"" + line) +
                 " to show the line");
    }
  }
  for (int s = 0; s <= script.last_section; ++s) {
    const Section& section = script.sections[static_cast<std::size_t>(s)];
    if (section.type != SectionKind::kUnknown) continue;
    std::string fixed = section.header.substr(section.header.find_first_not_of(']'));
    Diagnostic d{section.file_line, true, "unknown-kind",
                 "the header " + Shown(section.header) +
                     " begins with ']', so its kind is its second character, which is no "
                     "kind: the run stops here with the box \"We have a serious problem in the "
                     "main case of Keys\"; write " +
                     Shown(fixed)};
    out.push_back(d);
  }
  CheckLabels(script, out);
}
