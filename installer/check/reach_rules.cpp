// The course of the run over the sections: which sections run at all,
// those that run only after a [FATALERROR] section, loops that never end.
#include <algorithm>

#include "installer/check/rules.h"

namespace {

// Where each section can lead: (section, line of the go-to, or -1 for
// falling through to the next one).
using Edges = std::vector<std::vector<std::pair<int, int>>>;

Edges SectionEdges(const Script& script, const ScriptFacts& facts) {
  const int count = script.last_section + 1;
  Edges edges(static_cast<std::size_t>(count));
  for (int s = 0; s + 1 < count; ++s) {
    const Section& section = script.sections[static_cast<std::size_t>(s)];
    if (KindInfo(section.type)) {
      edges[static_cast<std::size_t>(s)].push_back({s + 1, -1});
    }
  }
  for (const GoTo& g : facts.gotos) {
    const int target = LabelIndex(script, g.label);
    if (target >= 0) edges[static_cast<std::size_t>(g.section)].push_back({target, g.line});
  }
  return edges;
}

// Can the section let the run go on through a go-to without asking
// anything? A [QUESTIONS] section walks all its lines even after a go-to;
// a [CONFIRM] section ends at its go-to, so a key wait after that line is
// not reached.
bool Quiet(const ScriptFacts& facts, const Section& s) {
  if (s.type == SectionKind::kSeparator) return false;
  const bool confirm = s.type == SectionKind::kConfirm;
  int first_goto = s.last + 1;
  if (confirm) {
    // The go-tos are in line order.
    auto g = std::lower_bound(facts.gotos.begin(), facts.gotos.end(), s.first,
                              [](const GoTo& a, int line) { return a.line < line; });
    if (g != facts.gotos.end() && g->line <= s.last) first_goto = g->line;
  }
  for (int n = s.first; n <= s.last; ++n) {
    if (confirm && n > first_goto) break;
    LineKind k = facts.kind[static_cast<std::size_t>(n)];
    if (k == LineKind::kKeyWait || k == LineKind::kQuestion) return false;
  }
  return true;
}

std::vector<bool> Reached(int count, const Edges& edges) {
  std::vector<bool> reached(static_cast<std::size_t>(count), false);
  std::vector<int> todo;
  if (count > 0) todo.push_back(0);
  while (!todo.empty()) {
    int s = todo.back();
    todo.pop_back();
    if (reached[static_cast<std::size_t>(s)]) continue;
    reached[static_cast<std::size_t>(s)] = true;
    for (const auto& e : edges[static_cast<std::size_t>(s)]) todo.push_back(e.first);
  }
  return reached;
}

// The strongly connected part that `v` heads, taken off the stack, in
// section order.
std::vector<int> PopPart(std::vector<int>& stack, std::vector<bool>& on_stack, int v) {
  std::vector<int> part;
  int w;
  do {
    w = stack.back();
    stack.pop_back();
    on_stack[static_cast<std::size_t>(w)] = false;
    part.push_back(w);
  } while (w != v);
  std::sort(part.begin(), part.end());
  return part;
}

// A loop through the sections of `part`, reported at the go-to that
// closes it: the first one leading inside it.
void ReportLoop(const Script& script, const std::vector<int>& part, const Edges& edges,
                std::vector<Diagnostic>& out) {
  int closing = -1;
  for (int s : part) {
    for (const auto& e : edges[static_cast<std::size_t>(s)]) {
      bool inside = std::binary_search(part.begin(), part.end(), e.first);
      if (inside && e.second >= 0 && (closing < 0 || e.second < closing)) closing = e.second;
    }
  }
  if (closing < 0) return;  // falling through never loops
  std::string lines;
  for (int s : part) {
    lines += (lines.empty() ? "" : ", ") +
             std::to_string(script.sections[static_cast<std::size_t>(s)].file_line);
  }
  Report(out, script, closing, true, "endless-loop",
         "this go-to closes a loop through the section" + std::string(part.size() > 1 ? "s" : "") +
             " at line " + lines +
             ", in which no key wait or directory question stands: once the run takes it, "
             "nothing can change the last key and the run never ends (an unattended run "
             "hangs); ask a key in the loop, or go elsewhere");
}

// Loops through sections that ask nothing: once the run is in one it
// never leaves it, since nothing in it can change the last key.
void CheckLoops(const Script& script, const ScriptFacts& facts, const Edges& edges,
                const std::vector<bool>& reached, std::vector<Diagnostic>& out) {
  const int count = script.last_section + 1;
  std::vector<bool> quiet(static_cast<std::size_t>(count), false);
  for (int s = 0; s < count; ++s) {
    quiet[static_cast<std::size_t>(s)] = Quiet(facts, script.sections[static_cast<std::size_t>(s)]);
  }
  // Strongly connected parts of the quiet, reached sections (Tarjan),
  // walked with a stack of their own: a chain of 4000 sections would
  // otherwise be 4000 calls deep.
  std::vector<int> index(static_cast<std::size_t>(count), -1), low(static_cast<std::size_t>(count));
  std::vector<bool> on_stack(static_cast<std::size_t>(count), false);
  std::vector<int> stack;
  std::vector<std::pair<int, std::size_t>> walk;  // section, its next edge
  int next = 0;
  auto enter = [&](int v) {
    const std::size_t vi = static_cast<std::size_t>(v);
    index[vi] = low[vi] = next++;
    stack.push_back(v);
    on_stack[vi] = true;
    walk.push_back({v, 0});
  };
  auto visit = [&](int root) {
    enter(root);
    while (!walk.empty()) {
      const int v = walk.back().first;
      const std::size_t vi = static_cast<std::size_t>(v);
      std::size_t& e = walk.back().second;
      if (e < edges[vi].size()) {
        const int w = edges[vi][e++].first;
        const std::size_t wi = static_cast<std::size_t>(w);
        if (!quiet[wi] || !reached[wi]) continue;
        if (index[wi] < 0) {
          enter(w);
        } else if (on_stack[wi]) {
          low[vi] = std::min(low[vi], index[wi]);
        }
        continue;
      }
      walk.pop_back();
      if (!walk.empty()) {
        const std::size_t ui = static_cast<std::size_t>(walk.back().first);
        low[ui] = std::min(low[ui], low[vi]);
      }
      if (low[vi] == index[vi]) ReportLoop(script, PopPart(stack, on_stack, v), edges, out);
    }
  };
  for (int s = 0; s < count; ++s) {
    if (quiet[static_cast<std::size_t>(s)] && reached[static_cast<std::size_t>(s)] &&
        index[static_cast<std::size_t>(s)] < 0) {
      visit(s);
    }
  }
}

}  // namespace

void CheckReach(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out) {
  const int count = script.last_section + 1;
  const Edges edges = SectionEdges(script, facts);
  const std::vector<bool> reached = Reached(count, edges);
  std::vector<bool> named(static_cast<std::size_t>(count), false);
  for (const GoTo& g : facts.gotos) {
    const int target = LabelIndex(script, g.label);
    if (target >= 0) named[static_cast<std::size_t>(target)] = true;
  }
  int fatal = -1;    // the [FATALERROR] section the sections since the last separator follow
  int stopper = -1;  // a section of unknown kind the sections since follow
  for (int s = 0; s < count; ++s) {
    const std::size_t si = static_cast<std::size_t>(s);
    const Section& section = script.sections[si];
    const SectionKind kind = section.type;
    if (kind == SectionKind::kSeparator) {
      fatal = -1;
      stopper = -1;
      continue;
    }
    if (kind == SectionKind::kFatal) {
      if (!named[si]) {
        out.push_back(
            {section.file_line, false, "unreachable-fatal",
             section.label.empty()
                 ? "this [FATALERROR] section has no label, so no go-to can reach it and it never "
                   "runs; give it one ('[FATALERROR]:NAME') and go to it"
                 : "no go-to names " + Shown(section.label) +
                       ", so this [FATALERROR] section never runs (the normal flow stops before "
                       "it); go to it where the failure is found, as in " +
                       Shown("N: G " + section.label)});
      } else if (!reached[si]) {
        out.push_back({section.file_line, false, "unreachable-section",
                       "only go-tos that never run name this [FATALERROR] section, so it never "
                       "runs; go to it from a section that runs"});
      }
      if (fatal < 0) fatal = s;
      continue;
    }
    const std::string after =
        fatal >= 0
            ? "it follows the [FATALERROR] section at line " +
                  std::to_string(script.sections[static_cast<std::size_t>(fatal)].file_line) +
                  ", and the normal flow stops at the separator before that one"
            : "";
    if (!reached[si]) {
      std::string why =
          !after.empty() ? after + ", while no go-to names this section"
          : stopper >= 0
              ? "the run stops at the section of unknown kind at line " +
                    std::to_string(script.sections[static_cast<std::size_t>(stopper)].file_line) +
                    " before it, and no go-to that runs names this one"
              : "no go-to that runs names it, and the sections before it never "
                "fall through to it";
      out.push_back({section.file_line, false, "unreachable-section",
                     "nothing reaches this section, so it never runs: " + why +
                         "; move it above the first [FATALERROR] section, or go to it"});
    } else if (!after.empty() && reached[si - 1]) {
      out.push_back({section.file_line, false, "after-fatal",
                     "this section runs only after the text of a [FATALERROR] section: " + after +
                         ", and a go-to into that one runs its text and then this section; move "
                         "it above the first [FATALERROR] section"});
    }
    if (kind == SectionKind::kUnknown && stopper < 0) stopper = s;
  }
  CheckLoops(script, facts, edges, reached, out);
}
