// The checker against the runner: the input is a script, then a zero byte,
// then the answers file. The checker's report is one valid UTF-8 line per
// diagnostic and the summary, whatever the script holds; and what a run
// bounded by a section budget does, the checker has said:
// - a run that loops until the budget is spent: an endless-loop error;
// - a run that stops on a missing label or an error box: an error on the
//   line that led to it (or the header typo that took that line along);
// - every go-to the run makes: one the checker found, from that line, to
//   that label.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz/fuzz_support.h"
#include "installer/check/check.h"
#include "installer/check/rules.h"
#include "installer/engine/loader.h"
#include "installer/engine/run_log.h"
#include "installer/runner.h"
#include "platform/console.h"
#include "platform/console_redirect.h"
#include "platform/cp437.h"

namespace {

// Sections a run may visit per answer line, MD line or merge (each can
// change what the checks and key waits give) before it counts as looping.
const long kVisitsPerChange = 4;
const long kBudgetCap = 20000;

bool ValidUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    if (c < 0x80) {
      extra = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  RunInput in = LayOutRun(data, size);
  const std::string& a = in.a;
  std::string& answers = in.answers;

  // The checker.
  Script checked;
  std::string error;
  const LoadResult loaded = LoadInfoFile(checked, a + "/install.inf", error);
  if (loaded == LoadResult::kNotOpened) Finding("the checker could not load the script: " + error);
  const std::vector<Diagnostic> diagnostics = CheckScript(checked, loaded);
  const std::string report = FormatReport("install.inf", diagnostics);
  if (!ValidUtf8(report)) Finding("the report is not valid UTF-8:\n" + report);
  if (report.find('\0') != std::string::npos) Finding("a zero byte in the report");
  if (Count(report, "\n") != diagnostics.size() + 1 || report.back() != '\n') {
    Finding("the report is not one line per diagnostic and the summary:\n" + report);
  }
  if (report.find("install.inf: ", report.rfind('\n', report.size() - 2) + 1) ==
      std::string::npos) {
    Finding("the report does not end with its summary:\n" + report);
  }
  if (loaded == LoadResult::kTooLarge) return 0;  // nothing else is checked
  const ScriptFacts facts = GatherFacts(checked);
  const std::vector<int> taken = TakenBy(checked, facts);

  // A bounded run, logged.
  long changes = 2 + static_cast<long>(Count(answers, "\n"));
  for (const std::string& line : checked.lines) {
    if (line.size() >= 2 && (line[0] == 'M' || line[0] == 'm') &&
        (line[1] == 'D' || line[1] == 'd')) {
      ++changes;
    }
  }
  for (const Section& s : checked.sections) changes += s.type == SectionKind::kMerge;
  const long wanted = changes * kVisitsPerChange * (checked.last_section + 2);
  const bool bounded = wanted <= kBudgetCap;
  char* log_text = nullptr;
  std::size_t log_size = 0;
  std::string out;
  ConsoleRedirect(&out, &answers);
  RunState run;
  run.limits.sections_left = std::min(wanted, kBudgetCap);
  run.log = open_memstream(&log_text, &log_size);
  int code = ExitStatus(RunInstaller(run, "A:\\INSTALL.EXE"));
  ConsoleRedirect(nullptr, nullptr);
  std::fclose(run.log);
  const std::string log(log_text, log_size);
  free(log_text);
  if (code != 0) Finding("exit code " + std::to_string(code));

  auto error_at = [&](int file_line) {
    for (const Diagnostic& d : diagnostics) {
      if (d.error && d.line == file_line) return true;
    }
    // A line that a header typo took along is named in that error.
    for (std::size_t i = 0; i < checked.lines.size(); ++i) {
      if (checked.file_lines[i] == file_line && taken[i] >= 0) return true;
    }
    return false;
  };
  for (const char* stop : {"No match label", "the box \"We have"}) {
    if (run.failure.compare(0, std::string(stop).size(), stop) == 0 &&
        !error_at(run.failure_line)) {
      Finding("the run stops at line " + std::to_string(run.failure_line) + " (" + run.failure +
              "), and the checker has no error there:\n" + report);
    }
  }
  std::set<std::string> known;
  std::set<int> made_from;  // the file lines of the go-tos the run made
  for (const GoTo& g : facts.gotos) {
    known.insert("line " + std::to_string(FileLine(checked, g.line)) + ": go-to " +
                 Cp437ToUtf8(Quoted(g.label)));
  }
  for (std::size_t at = 0; at < log.size();) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    // "line N: go-to ..." and no other event, whatever text it quotes.
    const std::size_t digits = line.compare(0, 5, "line ") == 0
                                   ? line.find_first_not_of("0123456789", 5)
                                   : std::string::npos;
    if (digits != std::string::npos && line.compare(digits, 9, ": go-to \"") == 0 &&
        known.count(line) == 0) {
      Finding("a go-to the checker did not find: " + line + "\n" + log);
    }
    if (digits != std::string::npos && line.compare(digits, 9, ": go-to \"") == 0) {
      made_from.insert(std::atoi(line.c_str() + 5));
    }
    at = end + 1;
  }
  if (bounded && run.limits.sections_left == 0) {
    // Said as an endless loop, or as lines a header typo took along (which
    // get no diagnostics of their own).
    bool predicted = std::any_of(diagnostics.begin(), diagnostics.end(),
                                 [](const Diagnostic& d) { return d.code == "endless-loop"; });
    for (std::size_t i = 0; i < checked.lines.size(); ++i) {
      if (taken[i] >= 0 && made_from.count(checked.file_lines[i])) predicted = true;
    }
    if (!predicted) Finding("the run loops, and the checker found no endless loop:\n" + log);
  }
  return 0;
}
