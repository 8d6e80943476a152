#include "installer/check/check.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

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

// The report is written 64 KB at a time as its lines are made: a large
// one is never held whole, nor written in many small pieces.
int PrintReport(const Script& script, LoadResult loaded) {
  const std::vector<Diagnostic> diagnostics = CheckScript(script, loaded);
  const std::size_t kChunk = 64 * 1024;
  int errors = 0, warnings = 0;
  std::string chunk;
  for (const Diagnostic& d : diagnostics) {
    AppendReportLine(chunk, script.name, d);
    (d.error ? errors : warnings)++;
    if (chunk.size() >= kChunk) {
      std::fwrite(chunk.data(), 1, chunk.size(), stdout);
      chunk.clear();
    }
  }
  chunk += SummaryLine(script.name, errors, warnings);
  std::fwrite(chunk.data(), 1, chunk.size(), stdout);
  return errors > 0 ? 1 : 0;
}

// Diagnostics by line, those of one line in the order they were found.
// The order is worked out on their numbers and then carried out in place,
// so that no second copy of the diagnostics is made.
void SortByLine(std::vector<Diagnostic>& diagnostics) {
  const std::size_t n = diagnostics.size();
  std::vector<std::size_t> from(n);  // the place each one comes from
  for (std::size_t i = 0; i < n; ++i) from[i] = i;
  std::stable_sort(from.begin(), from.end(), [&diagnostics](std::size_t a, std::size_t b) {
    return diagnostics[a].line < diagnostics[b].line;
  });
  for (std::size_t start = 0; start < n; ++start) {
    if (from[start] == start) continue;
    Diagnostic held = std::move(diagnostics[start]);
    std::size_t at = start;
    while (from[at] != start) {
      const std::size_t next = from[at];
      diagnostics[at] = std::move(diagnostics[next]);
      from[at] = at;
      at = next;
    }
    diagnostics[at] = std::move(held);
    from[at] = at;
  }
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

void Report(std::vector<Diagnostic>& out, const Script& script, int n, bool error, const char* code,
            const std::string& text, int column) {
  Diagnostic d;
  d.line = n < 0 ? 0 : FileLine(script, n);
  d.error = error;
  d.code = code;
  d.text = text;
  d.column = column;
  out.push_back(std::move(d));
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
    if (facts.kind[i] != LineKind::kQuestion) continue;
    std::size_t at = QuestionNameAt(script.lines[i]);
    if (at != std::string::npos) {
      facts.asked.insert(FoldName(static_cast<unsigned char>(script.lines[i][at])));
    }
  }
  // The asked variables, holding one mark and then another: a text whose
  // expansion differs between the two takes something from a variable.
  VarTable vars, other_vars;
  for (unsigned char name : facts.asked) {
    vars[name].reset(new std::string("\x01"));
    other_vars[name].reset(new std::string("\x02"));
  }
  for (std::size_t i = 0; i < script.lines.size(); ++i) {
    const std::string& line = script.lines[i];
    const int n = static_cast<int>(i);
    switch (facts.kind[i]) {
      case LineKind::kKeyWait: {
        const unsigned char key = KeyDefault(line);
        if (key != 0) facts.defaults.insert(key);
        break;
      }
      case LineKind::kAnswer: {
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
      case LineKind::kDosLine: {
        // ONERROR lines are expanded like every [DOS] line, then arm the
        // go-to from their first G on. A label that comes from a variable
        // is not known before the run.
        std::string expanded = line, other = line;
        ExpandText(expanded, vars, false);
        ExpandText(other, other_vars, false);
        if (expanded != other) break;
        const std::string upper = UpperText(expanded);
        std::string action, label;
        if (DosLineKindOf(upper) == DosLineKind::kOnError && OnErrorAction(upper, action) &&
            ActionKind(action, label) == 'G') {
          facts.gotos.push_back({n, facts.section_of[i], label, true});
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
  // The lines a header typo takes along are named in its diagnostic, and
  // get none of their own: they are not what their author meant them to be.
  std::set<int> quiet;
  {
    // The facts go before the diagnostics are sorted, which is when they
    // are the most.
    const ScriptFacts facts = GatherFacts(script);
    CheckHeaders(script, facts, out);
    CheckSectionLines(script, facts, out);
    CheckDosLines(script, facts, out);
    CheckMergeSections(script, facts, out);
    CheckFlow(script, facts, out);
    CheckReach(script, facts, out);
    CheckText(script, facts, out);
    CheckExpansions(script, facts, out);
    const std::vector<int> taken = TakenBy(script, facts);
    for (std::size_t i = 0; i < taken.size(); ++i) {
      if (taken[i] >= 0) quiet.insert(script.file_lines[i]);
    }
  }
  out.erase(std::remove_if(out.begin(), out.end(),
                           [&quiet](const Diagnostic& d) {
                             return d.code != "not-a-header" && quiet.count(d.line) > 0;
                           }),
            out.end());
  SortByLine(out);
  return out;
}

void AppendReportLine(std::string& out, const std::string& name, const Diagnostic& d) {
  out += name;
  if (d.line > 0) out += ":" + std::to_string(d.line);
  if (d.line > 0 && d.column > 0) out += ":" + std::to_string(d.column);
  out += d.error ? ": error: " : ": warning: ";
  out += d.text;
  out += " [";
  out += d.code;
  out += "]\n";
}

std::string SummaryLine(const std::string& name, int errors, int warnings) {
  return name + ": " + Plural(errors, "error") + ", " + Plural(warnings, "warning") + "\n";
}

std::string FormatReport(const std::string& name, const std::vector<Diagnostic>& diagnostics) {
  std::string out;
  int errors = 0, warnings = 0;
  for (const Diagnostic& d : diagnostics) {
    AppendReportLine(out, name, d);
    (d.error ? errors : warnings)++;
  }
  return out + SummaryLine(name, errors, warnings);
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
