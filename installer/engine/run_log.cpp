/*
 * Writes the run's transcript and records why the run failed. The log handle lives in RunState:
 * OpenRunLog sets it, CloseRunLog clears it, and the writing functions return early while it is
 * null.
 */
#include "installer/engine/run_log.h"

#include <cerrno>
#include <cstring>

#include "platform/cp437.h"
#include "platform/memory.h"

bool OpenRunLog(RunState& run, const std::string& path, std::string& error) {
  run.log = std::fopen(path.c_str(), "w");
  // Lack of memory is sorted out first, so that it is not reported as a log that cannot be
  // written.
  if (!run.log && errno == ENOMEM) ThrowOutOfMemory();
  if (!run.log) {
    error = "cannot write the log '" + path + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

void CloseRunLog(RunState& run) {
  if (run.log) std::fclose(run.log);
  // With the handle null again, a second close or a late LogLine does nothing.
  run.log = nullptr;
}

void LogLine(const RunState& run, const std::string& text) {
  if (!run.log) return;
  const std::string line = Cp437ToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), run.log);
  std::fflush(run.log);
}

void LogAt(const RunState& run, const std::string& text) {
  if (!run.log) return;
  int line = FileLine(run, run.line);
  LogLine(run, line > 0 ? "line " + std::to_string(line) + ": " + text : text);
}

void NoteFailure(RunState& run, const std::string& message) {
  std::string text = message;
  // Strips line feeds from both ends, the back first; those inside the text stay. "\n\nError\n"
  // becomes "Error".
  while (!text.empty() && (text.back() == '\n' || text.front() == '\n')) {
    if (text.back() == '\n') {
      text.pop_back();
    } else {
      text.erase(0, 1);
    }
  }
  // The first failure is the one that ended the run.
  if (!run.failure.empty()) return;
  // `failure` doubles as the mark that a failure was noted, so it must not stay empty even when
  // the message held nothing but line feeds.
  run.failure = text.empty() ? "a failure" : text;
  run.failure_line = FileLine(run, run.line);
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {
      out += "\\N";
    } else if (c == '\t') {
      out += "\\T";
    } else if (c == '\r') {
      out += "\\R";
    } else {
      out += c;
    }
  }
  return out + "\"";
}
