// Go-tos and their labels.
#include <algorithm>
#include <unordered_map>

#include "installer/check/rules.h"
#include "installer/engine/text.h"

// Only the band of cells within `limit` of the diagonal is worked out, and
// the work stops once a whole row is beyond the limit.
std::size_t EditDistance(const std::string& a, const std::string& b, std::size_t limit) {
  const std::size_t n = a.size(), m = b.size(), over = limit + 1;
  if ((n > m ? n - m : m - n) > limit) return over;
  std::vector<std::size_t> before(m + 1, over), prev(m + 1, over), row(m + 1, over);
  for (std::size_t j = 0; j <= std::min(m, limit); ++j) prev[j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    std::fill(row.begin(), row.end(), over);
    if (i <= limit) row[0] = i;
    const std::size_t from = i > limit ? i - limit : 1, to = std::min(m, i + limit);
    std::size_t best = row[0];
    for (std::size_t j = from; j <= to; ++j) {
      std::size_t d = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + (a[i - 1] != b[j - 1])});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d = std::min(d, before[j - 2] + 1);
      }
      row[j] = std::min(d, over);
      best = std::min(best, row[j]);
    }
    if (best > limit) return over;
    before.swap(prev);
    prev.swap(row);
  }
  return std::min(prev[m], over);
}

namespace {

// What a go-to that names no section may have meant, made once for the
// whole script: labels with blanks, headers without a colon, lines that are
// no headers, and every label by its length for "did you mean".
struct Hints {
  std::unordered_map<std::string, int> without_blanks;  // label without its blanks -> section
  std::unordered_map<std::string, int> header_words;    // a word after ']' of a header with no
                                                        // colon -> section
  std::unordered_map<std::string, int> not_headers;     // label of a line that is no header ->
                                                        // line
  std::vector<std::vector<int>> by_length;              // label length -> sections
  // Edit-distance cells left to work out: the hints cost no more than a
  // small part of the check, however many go-tos miss.
  long cells_left = 4000000;
  // Each label sought, by the first go-to that names it (ignoring case,
  // without copies), with the section of its nearest label once sought (-1
  // for none, -2 before): a label sought again costs nothing and is
  // answered as it was the first time, in the first go-to's words.
  struct Folded {
    std::size_t operator()(const std::string* s) const { return LabelHash(*s); }
    bool operator()(const std::string* a, const std::string* b) const { return SameLabel(*a, *b); }
  };
  std::unordered_map<const std::string*, int, Folded, Folded> sought;
};

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += UpperChar(c);
    }
  }
  return words;
}

Hints MakeHints(const Script& script, const ScriptFacts& facts) {
  Hints h;
  h.by_length.resize(kMaxLabel + 1);
  for (int i = 0; i <= script.last_section; ++i) {
    const Section& s = script.sections[static_cast<std::size_t>(i)];
    if (s.type == SectionKind::kSeparator) continue;
    const std::string upper = UpperText(s.label);
    std::string trimmed;
    for (char c : upper) {
      if (c != ' ' && c != '\t') trimmed += c;
    }
    if (trimmed != upper && !trimmed.empty()) h.without_blanks.emplace(trimmed, i);
    if (!upper.empty() && trimmed == upper && upper.size() <= kMaxLabel &&
        LabelIndex(script, upper) == i) {
      h.by_length[upper.size()].push_back(i);
    }
    std::size_t close = s.header.find(']');
    if (s.header.find(':') == std::string::npos && close != std::string::npos) {
      for (const std::string& w : Words(s.header.substr(close + 1))) h.header_words.emplace(w, i);
    }
  }
  for (std::size_t i = 0; i < script.lines.size(); ++i) {
    const std::string& line = script.lines[i];
    std::size_t colon = line.rfind(':');
    if (colon == std::string::npos || !ReportedAsHeader(line, facts.kind[i])) continue;
    h.not_headers.emplace(UpperText(line.substr(colon + 1)), static_cast<int>(i));
  }
  return h;
}

// The section of the nearest label, one or two edits away (one for labels
// of up to four characters); -1 for none.
int Nearest(const Script& script, Hints& h, const std::string& wanted) {
  const std::size_t limit = wanted.size() <= 4 ? 1 : 2;
  std::size_t best = limit + 1;
  int found = -1;
  const std::size_t low = wanted.size() > limit ? wanted.size() - limit : 1;
  for (std::size_t len = low; len <= std::min(kMaxLabel, wanted.size() + limit); ++len) {
    for (int s : h.by_length[len]) {
      if (h.cells_left <= 0) return -1;
      h.cells_left -= static_cast<long>((2 * limit + 1) * wanted.size() + 1);
      const std::string& label = script.sections[static_cast<std::size_t>(s)].label;
      std::size_t d = EditDistance(wanted, UpperText(label), std::min(limit, best - 1));
      if (d < best) {
        best = d;
        found = s;
        if (best == 1) break;
      }
    }
    if (best == 1) break;
  }
  return found;
}

// Why a go-to names no section, when a section seems meant. `own_label`
// is the go-to's own, which outlives the hints.
std::string Hint(const Script& script, Hints& h, const std::string& own_label) {
  auto sought = h.sought.emplace(&own_label, -2).first;
  const std::string& label = *sought->first;
  const std::string wanted = UpperText(label);
  std::string hint;
  auto blank = h.without_blanks.find(wanted);
  auto word = h.header_words.find(wanted);
  auto not_header = h.not_headers.find(wanted);
  if (blank != h.without_blanks.end()) {
    const Section& s = script.sections[static_cast<std::size_t>(blank->second)];
    hint = "; the section at line " + std::to_string(s.file_line) + " has the label " +
           Shown(s.label) + ", with a blank: remove it there";
  } else if (word != h.header_words.end()) {
    const Section& s = script.sections[static_cast<std::size_t>(word->second)];
    hint = "; the header at line " + std::to_string(s.file_line) + ", " + Shown(s.header) +
           ", has no colon, so no label: write " +
           Shown(s.header.substr(0, s.header.find(']') + 1) + ":" + label);
  } else if (not_header != h.not_headers.end()) {
    hint = "; line " + std::to_string(FileLine(script, not_header->second)) + ", " +
           Shown(LineText(script, not_header->second)) +
           ", is no header, so it has no label: correct the header there";
  } else {
    if (sought->second == -2) sought->second = Nearest(script, h, wanted);
    const int near = sought->second;
    hint = near < 0 ? "; end the header of the section to go to with " + Shown(":" + label)
                    : "; did you mean " +
                          Shown(script.sections[static_cast<std::size_t>(near)].label) + "?";
  }
  return hint;
}

}  // namespace

void CheckFlow(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out) {
  Hints hints = MakeHints(script, facts);
  for (const GoTo& g : facts.gotos) {
    if (!g.written) continue;  // reported as a line of no kind
    const int target = LabelIndex(script, g.label);
    if (g.label.empty()) {
      Report(out, script, g.line, true, "empty-label",
             "the go-to's label is empty (its label is the text after the action's last space, "
             "and the action ends with a space or names none): it goes to " +
                 EmptyLabelTarget(script, target) +
                 "; remove the blank at the end, or name the label");
    } else if (target < 0) {
      Report(out, script, g.line, true, "missing-label",
             "no section has the label " + Shown(g.label) +
                 ": when the go-to is taken the run stops with \"No match label, ERROR in the "
                 "spect file.\"" +
                 Hint(script, hints, g.label));
    }
  }
}

std::string EmptyLabelTarget(const Script& script, int target) {
  if (target < 0) {
    return "no section, so the run stops with \"No match label, ERROR in the spect file.\"";
  }
  const Section& t = script.sections[static_cast<std::size_t>(target)];
  if (t.type != SectionKind::kSeparator) {
    return "the section at line " + std::to_string(t.file_line) + ", the first without a label";
  }
  return "the separator before the [FATALERROR] section at line " +
         std::to_string(script.sections[static_cast<std::size_t>(target) + 1].file_line) +
         ", which ends the run";
}
