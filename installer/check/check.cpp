#include "installer/check/check.h"

#include <algorithm>
#include <cstdio>

#include "installer/check/rules.h"
#include "installer/engine/answer.h"
#include "installer/engine/expand.h"
#include "installer/engine/loader.h"
#include "installer/engine/text.h"
#include "installer/steps/ask_path.h"
#include "installer/steps/dos_section.h"
#include "platform/cp437.h"

namespace {

// The line after a question is its default when it stands in the same
// section; the default of a question that ends its section is the first
// line of the next one, which also runs there.
void ClassifySection(const Script& script, int s, ScriptFacts& facts) {
  const Section& section = script.sections[static_cast<std::size_t>(s)];
  const std::vector<LineKind> kinds =
      SectionLineKinds(section.type, script.lines, section.first, section.last);
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const std::size_t i = static_cast<std::size_t>(section.first) + k;
    if (i >= facts.kind.size()) break;
    facts.section_of[i] = s;
    facts.kind[i] = kinds[k];
  }
}

std::string Plural(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

int PrintReport(const Script& script, LoadResult loaded) {
  std::vector<Diagnostic> diagnostics = CheckScript(script, loaded);
  std::fputs(FormatReport(script.name, diagnostics).c_str(), stdout);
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
                                                  "dos-indented",
                                                  "dos-blank",
                                                  "md-comment",
                                                  "md-blank",
                                                  "onerror-space",
                                                  "onerror-no-goto",
                                                  "merge-short",
                                                  "merge-comment",
                                                  "merge-association",
                                                  "association-end",
                                                  "erase-bracket",
                                                  "erase-space",
                                                  "erase-count",
                                                  "erase-late",
                                                  "merge-ignored",
                                                  "missing-label",
                                                  "empty-label",
                                                  "unreachable-fatal",
                                                  "endless-loop",
                                                  "split-line",
                                                  "long-line",
                                                  "utf8",
                                                  "unset-variable",
                                                  "pif-variables",
                                                  "pif-field",
                                                  "too-large"};
  return kNames;
}

bool Continued(const Script& script, std::size_t n) {
  return n > 0 && n < script.file_lines.size() && script.file_lines[n - 1] == script.file_lines[n];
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

std::string Shown(const std::string& text) { return "'" + Cp437ToUtf8(text) + "'"; }

void Report(std::vector<Diagnostic>& out, const Script& script, int n, bool error, const char* code,
            const std::string& text) {
  Diagnostic d;
  d.line = n < 0 ? 0 : FileLine(script, n);
  d.error = error;
  d.code = code;
  d.text = text;
  out.push_back(d);
}

ScriptFacts GatherFacts(const Script& script) {
  ScriptFacts facts;
  facts.section_of.assign(script.lines.size(), -1);
  facts.kind.assign(script.lines.size(), LineKind::kOutside);
  facts.first_section_line = static_cast<int>(script.lines.size());
  for (int s = 0; s <= script.last_section; ++s) {
    const Section& section = script.sections[static_cast<std::size_t>(s)];
    if (section.type == SectionKind::kSeparator) continue;
    facts.first_section_line = std::min(facts.first_section_line, section.first);
    ClassifySection(script, s, facts);
  }
  for (std::size_t i = 0; i < script.lines.size(); ++i) {
    const std::string& line = script.lines[i];
    const int n = static_cast<int>(i);
    switch (facts.kind[i]) {
      case LineKind::kQuestion: {
        std::size_t at = QuestionNameAt(line);
        if (at != std::string::npos) {
          facts.asked.insert(FoldName(static_cast<unsigned char>(line[at])));
        }
        break;
      }
      case LineKind::kKeyWait: {
        const unsigned char key = KeyDefault(line);
        if (key != 0) facts.defaults.insert(key);
        break;
      }
      case LineKind::kAnswer: {
        if (!AnswerShaped(line)) break;
        facts.answer_keys.insert(AnswerKey(line));
        std::string label;
        if (ActionKind(ActionText(line), label) == 'G') {
          facts.gotos.push_back({n, facts.section_of[i], label});
        }
        break;
      }
      case LineKind::kDosLine: {
        const std::string upper = UpperText(line);
        std::string action, label;
        if (DosLineKindOf(upper) == DosLineKind::kOnError && OnErrorAction(upper, action) &&
            ActionKind(action, label) == 'G') {
          facts.gotos.push_back({n, facts.section_of[i], label});
        }
        break;
      }
      default: break;
    }
  }
  return facts;
}

std::vector<Diagnostic> CheckScript(const Script& script, LoadResult loaded) {
  std::vector<Diagnostic> out;
  if (loaded == LoadResult::kTooLarge) {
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
  const ScriptFacts facts = GatherFacts(script);
  CheckHeaders(script, facts, out);
  CheckSectionLines(script, facts, out);
  CheckDosLines(script, facts, out);
  CheckMergeSections(script, facts, out);
  CheckFlow(script, facts, out);
  CheckText(script, facts, out);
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
    out += d.error ? ": error: " : ": warning: ";
    out += d.text + " [" + d.code + "]\n";
    (d.error ? errors : warnings)++;
  }
  out += name + ": " + Plural(errors, "error") + ", " + Plural(warnings, "warning") + "\n";
  return out;
}

int CheckScriptFile(const std::string& host_path) {
  Script script;
  std::string error;
  const LoadResult loaded = LoadInfoFile(script, host_path, error);
  if (loaded == LoadResult::kNotOpened) {
    std::fprintf(stderr, "installer: %s\n", error.c_str());
    return ExitStatus(ExitCode::kNotRun);
  }
  return PrintReport(script, loaded);
}

int CheckInstallerScript(const std::string& directory) {
  Script script;
  const LoadResult loaded = LoadInfo(script, directory);
  if (loaded == LoadResult::kNotOpened) return ExitStatus(ExitCode::kNotRun);  // said so
  return PrintReport(script, loaded);
}
