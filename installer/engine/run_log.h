// The --log file: a plain UTF-8 transcript of one run, a line per event,
// flushed as it is written, so that it tells how far a run came even when
// the run is killed. Without a log every call here does nothing; the
// console never sees any of it.
#ifndef KIT_ENGINE_RUN_LOG_H
#define KIT_ENGINE_RUN_LOG_H

#include <string>

#include "installer/engine/run_state.h"

// Opens (creates or empties) the log at host path `path`. False with a
// one-line message in `error` when it cannot be written.
bool OpenRunLog(RunState& run, const std::string& path, std::string& error);
void CloseRunLog(RunState& run);

// One log line: the script's code page 437 text as UTF-8, a line end added.
void LogLine(const RunState& run, const std::string& text);
// The same, after "line N: " naming the file line of the line being
// carried out (run.line).
void LogAt(const RunState& run, const std::string& text);

// The failure that ends the run, for the log's last lines and the exit
// status: the message as the console showed it, and what led to it.
void NoteFailure(RunState& run, const std::string& message);

// A text quoted for the log: in double quotes, a line feed shown as \N and
// a tab as \T, so that every event stays on one line.
std::string Quoted(const std::string& text);

#endif
