#include "installer/check/check.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "installer/check/rules.h"
#include "installer/engine/answer.h"
#include "platform/cp437.h"
#include "installer/engine/expand.h"
#include "installer/engine/loader.h"
#include "installer/engine/text.h"

namespace {

// The line after a question is its default when it stands in the same
// section; the default of a question that ends its section is the first
// line of the next one, which also runs there.
void ClassifySection(const RunState& run, int s, ScriptFacts& facts) {
  const Section& section = run.sections[static_cast<std::size_t>(s)];
  const char kind = KindOf(section);
  for (int n = section.first; n <= section.last; ++n) {
    const std::size_t i = static_cast<std::size_t>(n);
    facts.section_of[i] = s;
    const std::string& line = LineText(run, n);
    const char c = line.empty() ? '\0' : line[0];
    LineKind k = kAnswer;
    if (kind == 'Q' || kind == 'C') {
      if (c == '"') {
        k = kDisplay;
      } else if (c == ';') {
        k = kComment;
      } else if (c == '?') {
        k = kKeyWait;
      } else if (c == '%' && kind == 'Q') {
        k = kQuestion;
      } else if (c == '&' && kind == 'C') {
        k = kExistCheck;
      } else if (c == '@' && kind == 'C') {
        k = kSpaceCheck;
      }
    } else if (kind == 'F') {
      k = c == '"' ? kDisplay : c == ';' ? kComment : kFatalLine;
    } else if (kind == 'D') {
      k = c == '"' ? kDisplay : c == ';' ? kComment : kDosLine;
    } else if (kind == 'M') {
      k = kMergeLine;
    } else {
      k = kUnknownKindLine;
    }
    facts.kind[i] = k;
    if (k == kQuestion && n < section.last) {
      ++n;
      facts.section_of[static_cast<std::size_t>(n)] = s;
      facts.kind[static_cast<std::size_t>(n)] = kDefault;
    }
  }
}

std::string Plural(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

int PrintReport(const RunState& run, int loaded) {
  std::vector<Diagnostic> diagnostics = CheckScript(run, loaded);
  const std::string report = FormatReport(run.script_name, diagnostics);
  std::fwrite(report.data(), 1, report.size(), stdout);
  for (const Diagnostic& d : diagnostics) {
    if (d.error) return 1;
  }
  return 0;
}

}  // namespace

const std::vector<std::string>& DiagnosticNames() {
  static const std::vector<std::string> kNames = {"bom",
                                                  "no-sections",
                                                  "not-a-header",
                                                  "unknown-section",
                                                  "unknown-kind",
                                                  "label-space",
                                                  "duplicate-label",
                                                  "long-label",
                                                  "indented-line",
                                                  "not-a-line-kind",
                                                  "blank-line",
                                                  "wrong-section",
                                                  "fatal-line",
                                                  "unknown-action",
                                                  "key-never-set",
                                                  "key-default",
                                                  "question-form",
                                                  "question-default",
                                                  "check-variable",
                                                  "space-drive",
                                                  "space-count",
                                                  "check-answer",
                                                  "dos-indented",
                                                  "dos-blank",
                                                  "dos-text",
                                                  "md-comment",
                                                  "md-blank",
                                                  "onerror-space",
                                                  "onerror-no-goto",
                                                  "merge-short",
                                                  "merge-comment",
                                                  "merge-association",
                                                  "association-end",
                                                  "association-other",
                                                  "erase-bracket",
                                                  "erase-space",
                                                  "erase-count",
                                                  "erase-late",
                                                  "merge-ignored",
                                                  "missing-label",
                                                  "empty-label",
                                                  "unreachable-fatal",
                                                  "unreachable-section",
                                                  "after-fatal",
                                                  "endless-loop",
                                                  "split-line",
                                                  "long-line",
                                                  "utf8",
                                                  "unset-variable",
                                                  "unknown-escape",
                                                  "pif-variables",
                                                  "pif-field",
                                                  "too-large"};
  return kNames;
}

char KindOf(const Section& section) {
  return section.kind > 0 && section.kind < 256 ? UpperChar(static_cast<char>(section.kind)) : 0;
}

std::string KindName(char kind) {
  switch (kind) {
    case 'Q': return "[QUESTIONS]";
    case 'C': return "[CONFIRM]";
    case 'D': return "[DOS]";
    case 'M': return "[MERGE]";
    case 'F': return "[FATALERROR]";
    default: return "unknown";
  }
}

int LabelIndex(const RunState& run, const std::string& label) {
  const std::string wanted = UpperText(label);
  if (run.labels_for == run.last_section) {  // the loader's label table
    auto found = run.labels.find(wanted);
    return found == run.labels.end() ? -1 : found->second;
  }
  for (int i = 0; i <= run.last_section; ++i) {
    if (UpperText(run.sections[static_cast<std::size_t>(i)].label) == wanted) return i;
  }
  return -1;
}

bool Continued(const RunState& run, std::size_t n) {
  return n > 0 && n < run.file_lines.size() && run.file_lines[n - 1] == run.file_lines[n];
}

bool AnswerShaped(const std::string& line) {
  std::size_t end = line.find_first_of(" :\n");
  return end != std::string::npos && end > 0 && line[end] == ':';
}

std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') continue;
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = UpperChar(text[++i]);
      out += next == 'N' ? '\n' : next == 'T' ? '\t' : next == '&' ? '&' : '\\';
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string Shown(const std::string& text) {
  // Control characters would break the report's line or its text: a line
  // feed is shown as the escape that makes one, the others by their code.
  std::string visible;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n') {
      visible += "\\N";
    } else if ((u < 0x20 && c != '\t') || u == 0x7F) {
      const char* hex = "0123456789ABCDEF";
      visible += std::string("\\x") + hex[u >> 4] + hex[u & 15];
    } else {
      visible += c;
    }
  }
  return "'" + Cp437ToUtf8(visible) + "'";
}

void Report(std::vector<Diagnostic>& out, const RunState& run, int n, bool error, const char* code,
            const std::string& text, int column) {
  Diagnostic d;
  d.line = n < 0 ? 0 : FileLine(run, n);
  d.error = error;
  d.code = code;
  d.text = text;
  d.column = column;
  out.push_back(d);
}

ScriptFacts GatherFacts(const RunState& run) {
  ScriptFacts facts;
  facts.section_of.assign(run.lines.size(), -1);
  facts.kind.assign(run.lines.size(), kOutside);
  facts.first_section_line = static_cast<int>(run.lines.size());
  for (int s = 0; s <= run.last_section; ++s) {
    const Section& section = run.sections[static_cast<std::size_t>(s)];
    if (section.kind == 0) continue;
    facts.first_section_line = std::min(facts.first_section_line, section.first);
    ClassifySection(run, s, facts);
  }
  for (std::size_t i = 0; i < run.lines.size(); ++i) {
    if (facts.kind[i] != kQuestion) continue;
    std::size_t at = run.lines[i].find_first_not_of("%:");
    if (at != std::string::npos) {
      facts.asked.insert(FoldName(static_cast<unsigned char>(run.lines[i][at])));
    }
  }
  // The asked variables, holding one mark and then another: a text whose
  // expansion differs between the two takes something from a variable.
  RunState vars, other_vars;
  for (unsigned char name : facts.asked) {
    *NewVar(vars, name) = "\x01";
    *NewVar(other_vars, name) = "\x02";
  }
  for (std::size_t i = 0; i < run.lines.size(); ++i) {
    const std::string& line = run.lines[i];
    const int n = static_cast<int>(i);
    switch (facts.kind[i]) {
      case kKeyWait: {
        std::size_t space = line.rfind(' ');
        if (space != std::string::npos && space + 1 < line.size()) {
          facts.defaults.insert(static_cast<unsigned char>(line[space + 1]));
        }
        break;
      }
      case kAnswer: {
        // Every answer line is taken as the runner takes it, shaped as one
        // or not: 'NOPG X' goes to the empty label.
        const bool shaped = AnswerShaped(line);
        if (shaped) facts.answer_keys.insert(AnswerKey(line));
        std::string label;
        if (AnswerKey(line) != 0 && ActionKind(ActionText(line), label) == 'G') {
          facts.gotos.push_back({n, facts.section_of[i], label, shaped});
        }
        break;
      }
      case kDosLine: {
        // ONERROR lines are expanded like every [DOS] line, then arm the
        // go-to from their first G on. A label that comes from a variable
        // is not known before the run.
        std::string expanded = line, other = line;
        ChrStr(vars, expanded);
        ChrStr(other_vars, other);
        if (expanded != other) break;
        std::string upper = UpperText(expanded);
        std::size_t space = upper.find(' ');
        if (upper.compare(0, 8, "ONERROR:") != 0 || space != 8) break;
        std::size_t g = upper.find('G');
        std::string label;
        if (g != std::string::npos && ActionKind(upper.substr(g), label) == 'G') {
          facts.gotos.push_back({n, facts.section_of[i], label, true});
        }
        break;
      }
      default: break;
    }
  }
  return facts;
}

std::vector<Diagnostic> CheckScript(const RunState& run, int loaded) {
  std::vector<Diagnostic> out;
  if (loaded < 0) {
    Diagnostic d;
    d.error = true;
    d.code = "too-large";
    d.text = "the script has more than " + std::to_string(kMaxLines) + " lines or " +
             std::to_string(kMaxSections) +
             " sections (each [FATALERROR] counts twice): the run shows the memory-error "
             "screen before anything else; split the installation or shorten the script";
    out.push_back(d);
    return out;
  }
  const ScriptFacts facts = GatherFacts(run);
  CheckHeaders(run, facts, out);
  CheckSectionLines(run, facts, out);
  CheckDosLines(run, facts, out);
  CheckMergeSections(run, facts, out);
  CheckFlow(run, facts, out);
  CheckReach(run, facts, out);
  CheckText(run, facts, out);
  CheckExpansions(run, facts, out);
  // The lines a header typo takes along are named in its diagnostic, and
  // get none of their own: they are not what their author meant them to be.
  const std::vector<int> taken = TakenBy(run, facts);
  std::set<int> quiet;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (taken[i] >= 0) quiet.insert(run.file_lines[i]);
  }
  out.erase(std::remove_if(out.begin(), out.end(),
                           [&quiet](const Diagnostic& d) {
                             return d.code != "not-a-header" && quiet.count(d.line) > 0;
                           }),
            out.end());
  std::stable_sort(out.begin(), out.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  return out;
}

std::string FormatReport(const std::string& name, const std::vector<Diagnostic>& diagnostics) {
  std::string out;
  int errors = 0, warnings = 0;
  for (const Diagnostic& d : diagnostics) {
    out += name;
    if (d.line > 0) out += ":" + std::to_string(d.line);
    if (d.line > 0 && d.column > 0) out += ":" + std::to_string(d.column);
    out += d.error ? ": error: " : ": warning: ";
    out += d.text + " [" + d.code + "]\n";
    (d.error ? errors : warnings)++;
  }
  out += name + ": " + Plural(errors, "error") + ", " + Plural(warnings, "warning") + "\n";
  return out;
}

int CheckScriptFile(const std::string& host_path) {
  RunState run;
  std::string error;
  int loaded = LoadInfoFile(run, host_path, error);
  if (loaded == 0) {
    std::fprintf(stderr, "installer: %s\n", error.c_str());
    return 255;
  }
  return PrintReport(run, loaded);
}

int CheckInstallerScript(const std::string& directory) {
  RunState run;
  int loaded = LoadInfo(run, directory);
  if (loaded == 0) return 255;  // the loader has said so
  return PrintReport(run, loaded);
}
