// Go-tos and the course of the run.
#include <algorithm>
#include <functional>

#include "installer/check/rules.h"
#include "installer/engine/answer.h"
#include "installer/engine/text.h"

namespace {

// Why a go-to names no section, when a section seems meant.
std::string Hint(const Script& script, const std::string& label) {
  const std::string wanted = UpperText(label);
  for (const Section& s : script.sections) {
    if (s.type == SectionKind::kSeparator) continue;
    std::string trimmed;
    for (char c : s.label) {
      if (c != ' ' && c != '\t') trimmed += UpperChar(c);
    }
    if (!s.label.empty() && trimmed == wanted) {
      return "; the section at line " + std::to_string(s.file_line) + " has the label " +
             Shown(s.label) + ", with a blank: remove it there";
    }
    std::size_t close = s.header.find(']');
    if (s.header.find(':') == std::string::npos && close != std::string::npos &&
        UpperText(s.header.substr(close + 1)).find(wanted) != std::string::npos) {
      return "; the header at line " + std::to_string(s.file_line) + ", " + Shown(s.header) +
             ", has no colon, so no label: write " +
             Shown(s.header.substr(0, close + 1) + ":" + label);
    }
  }
  return "; end the header of the section to go to with ':" + label + "'";
}

bool Asks(const ScriptFacts& facts, const Section& s) {
  for (int n = s.first; n <= s.last; ++n) {
    LineKind k = facts.kind[static_cast<std::size_t>(n)];
    if (k == LineKind::kKeyWait || k == LineKind::kQuestion) return true;
  }
  return false;
}

// Loops through sections that ask nothing: once the run is in one it
// never leaves it, since nothing in it can change the last key.
void CheckLoops(const Script& script, const ScriptFacts& facts,
                const std::vector<std::vector<std::pair<int, int>>>& edges,
                std::vector<Diagnostic>& out) {
  const int count = script.last_section + 1;
  std::vector<bool> quiet(static_cast<std::size_t>(count), false);
  for (int s = 0; s < count; ++s) {
    const Section& section = script.sections[static_cast<std::size_t>(s)];
    quiet[static_cast<std::size_t>(s)] =
        section.type != SectionKind::kSeparator && !Asks(facts, section);
  }
  // Sections the run can reach from the first.
  std::vector<bool> reached(static_cast<std::size_t>(count), false);
  std::vector<int> todo = {0};
  while (!todo.empty() && count > 0) {
    int s = todo.back();
    todo.pop_back();
    if (reached[static_cast<std::size_t>(s)]) continue;
    reached[static_cast<std::size_t>(s)] = true;
    for (const auto& e : edges[static_cast<std::size_t>(s)]) todo.push_back(e.first);
  }
  // Strongly connected parts of the quiet, reached sections (Tarjan).
  std::vector<int> index(static_cast<std::size_t>(count), -1), low(static_cast<std::size_t>(count));
  std::vector<bool> on_stack(static_cast<std::size_t>(count), false);
  std::vector<int> stack;
  int next = 0;
  std::vector<int> reported;
  std::function<void(int)> visit = [&](int v) {
    const std::size_t vi = static_cast<std::size_t>(v);
    index[vi] = low[vi] = next++;
    stack.push_back(v);
    on_stack[vi] = true;
    for (const auto& e : edges[vi]) {
      const std::size_t wi = static_cast<std::size_t>(e.first);
      if (!quiet[wi] || !reached[wi]) continue;
      if (index[wi] < 0) {
        visit(e.first);
        low[vi] = std::min(low[vi], low[wi]);
      } else if (on_stack[wi]) {
        low[vi] = std::min(low[vi], index[wi]);
      }
    }
    if (low[vi] != index[vi]) return;
    std::vector<int> part;
    int w;
    do {
      w = stack.back();
      stack.pop_back();
      on_stack[static_cast<std::size_t>(w)] = false;
      part.push_back(w);
    } while (w != v);
    // The go-to that closes the loop: the first one leading inside it.
    int closing = -1;
    for (int s : part) {
      for (const auto& e : edges[static_cast<std::size_t>(s)]) {
        bool inside = std::find(part.begin(), part.end(), e.first) != part.end();
        if (inside && e.second >= 0 && (closing < 0 || e.second < closing)) closing = e.second;
      }
    }
    if (closing < 0) return;  // falling through never loops
    std::sort(part.begin(), part.end());
    std::string lines;
    for (int s : part) {
      lines += (lines.empty() ? "" : ", ") +
               std::to_string(script.sections[static_cast<std::size_t>(s)].file_line);
    }
    Report(out, script, closing, true, "endless-loop",
           "this go-to closes a loop through the section" +
               std::string(part.size() > 1 ? "s" : "") + " at line " + lines +
               ", in which no key wait or directory question stands: once the run takes it, "
               "nothing can change the last key and the run never ends (an unattended run "
               "hangs); ask a key in the loop, or go elsewhere");
  };
  for (int s = 0; s < count; ++s) {
    if (quiet[static_cast<std::size_t>(s)] && reached[static_cast<std::size_t>(s)] &&
        index[static_cast<std::size_t>(s)] < 0) {
      visit(s);
    }
  }
}

}  // namespace

void CheckFlow(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out) {
  const int count = script.last_section + 1;
  // Where each section can lead: (section, line of the go-to or -1).
  std::vector<std::vector<std::pair<int, int>>> edges(static_cast<std::size_t>(count));
  for (int s = 0; s + 1 < count; ++s) {
    const Section& section = script.sections[static_cast<std::size_t>(s)];
    if (KindInfo(section.type)) {
      edges[static_cast<std::size_t>(s)].push_back({s + 1, -1});
    }
  }
  std::vector<bool> named(static_cast<std::size_t>(count), false);
  for (const GoTo& g : facts.gotos) {
    const int target = LabelIndex(script, g.label);
    if (target >= 0) {
      named[static_cast<std::size_t>(target)] = true;
      edges[static_cast<std::size_t>(g.section)].push_back({target, g.line});
    }
    if (g.label.empty()) {
      std::string where =
          "no section, so the run stops with \"No match label, ERROR in the "
          "spect file.\"";
      if (target >= 0) {
        const Section& t = script.sections[static_cast<std::size_t>(target)];
        where = t.type == SectionKind::kSeparator
                    ? "the separator before the [FATALERROR] section at line " +
                          std::to_string(
                              script.sections[static_cast<std::size_t>(target) + 1].file_line) +
                          ", which ends the run"
                    : "the section at line " + std::to_string(t.file_line) +
                          ", the first without a label";
      }
      Report(out, script, g.line, true, "empty-label",
             "the go-to's label is empty (its label is the text after the action's last space, "
             "and the action ends with a space or names none): it goes to " +
                 where + "; remove the blank at the end, or name the label");
    } else if (target < 0) {
      Report(out, script, g.line, true, "missing-label",
             "no section has the label " + Shown(g.label) +
                 ": when the go-to is taken the run stops with \"No match label, ERROR in the "
                 "spect file.\"" +
                 Hint(script, g.label));
    }
  }
  for (int s = 0; s < count; ++s) {
    const Section& section = script.sections[static_cast<std::size_t>(s)];
    if (section.type != SectionKind::kFatal || named[static_cast<std::size_t>(s)]) continue;
    out.push_back(
        {section.file_line, false, "unreachable-fatal",
         section.label.empty()
             ? "this [FATALERROR] section has no label, so no go-to can reach it and it never "
               "runs; give it one ('[FATALERROR]:NAME') and go to it"
             : "no go-to names " + Shown(section.label) +
                   ", so this [FATALERROR] section never runs (the normal flow stops before it); "
                   "go to it where the failure is found, as in "
                   "'N: G " +
                   section.label + "'"});
  }
  CheckLoops(script, facts, edges, out);
}
