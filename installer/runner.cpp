#include "installer/runner.h"

#include <new>

#include "installer/engine/expand.h"
#include "installer/engine/loader.h"
#include "installer/engine/messages.h"
#include "installer/engine/run_log.h"
#include "installer/steps/dos_section.h"
#include "installer/steps/merge.h"
#include "installer/steps/pif_fixup.h"
#include "installer/steps/walks.h"
#include "platform/command.h"
#include "platform/drives.h"
#include "platform/memory.h"

namespace {

// Runs `part`; false when memory ran out on the way. A std::bad_alloc, from
// the allocator or from the allowance of RunLimits, is the one way the
// installer learns that memory is exhausted.
template <typename Part>
bool Fits(Part part) {
  try {
    part();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// How the sections ended: as the last step reported it, or memory ran out.
enum class Ended { kDone, kStop, kNoMemory };

// The step that carries out a section of each kind.
SectionResult RunSection(RunState& run, const Section& section) {
  switch (section.type) {
    case SectionKind::kQuestions: return QuestionWalk(run, section);
    case SectionKind::kConfirm: return ConfirmWalk(run, section);
    case SectionKind::kDos: return RunDosSection(run, section);
    case SectionKind::kMerge: return RunMergeSection(run, section);
    case SectionKind::kFatal: return FatalWalk(run, section);
    case SectionKind::kSeparator:
    case SectionKind::kUnknown: break;
  }
  ShowUnknownKindBox(run);
  run.failure_line = section.file_line;
  return SectionResult::kStop;
}

// Visits the sections from the cursor on until the run must stop: the end
// of the table or a separator (kDone), a quit or a failure with its
// message written (kStop).
Ended RunSections(RunState& run) {
  const Script& script = *run.script;
  int first_separator = 0;
  while (first_separator <= script.last_section &&
         script.sections[static_cast<std::size_t>(first_separator)].type !=
             SectionKind::kSeparator) {
    ++first_separator;
  }
  for (;;) {
    if (run.cursor > script.last_section || run.cursor < 0) return Ended::kDone;
    if (run.limits.sections_left == 0) return Ended::kDone;
    if (run.limits.sections_left > 0) --run.limits.sections_left;
    const Section& section = script.sections[static_cast<std::size_t>(run.cursor)];
    // The separator before [FATALERROR] ends the normal flow.
    if (section.type == SectionKind::kSeparator) return Ended::kDone;
    if (section.type == SectionKind::kFatal) {
      run.fatal_section = run.cursor;
    } else if (run.cursor < first_separator) {
      run.fatal_section = -1;  // back in the normal flow
    }
    run.line = -1;
    LogLine(run,
            "line " + std::to_string(section.file_line) + ": section " + Quoted(section.header));
    if (RunSection(run, section) == SectionResult::kStop) return Ended::kStop;
    ++run.cursor;
  }
}

// How the run ended, from the last section result, for --exit-code and the
// log's last lines.
void NoteOutcome(RunState& run, Ended ended) {
  const Script& script = *run.script;
  std::string where;
  if (ended == Ended::kStop && run.quit && run.failure.empty()) {
    where = "a quit at line " + std::to_string(FileLine(run, run.line));
  } else if (ended == Ended::kDone && run.cursor >= 0 && run.cursor <= script.last_section) {
    const std::size_t next = static_cast<std::size_t>(run.cursor) + 1;
    where = "the separator before the [FATALERROR] section at line " +
            std::to_string(next < script.sections.size() ? script.sections[next].file_line : 0);
  } else if (ended == Ended::kDone) {
    where = "the end of the sections";
  } else {
    // Every stop but a quit is a failure, reported on the console.
    run.outcome = ExitCode::kFailure;
    std::string at = run.failure_line > 0 ? " at line " + std::to_string(run.failure_line) : "";
    LogLine(run, "end: failure" + at + ": " + (run.failure.empty() ? "a failure" : run.failure));
    return;
  }
  if (run.fatal_section >= 0) {
    const Section& fatal = script.sections[static_cast<std::size_t>(run.fatal_section)];
    run.outcome = ExitCode::kFatal;
    LogLine(run, "end: after the [FATALERROR] section " + Quoted(fatal.label) + " at line " +
                     std::to_string(fatal.file_line) + ", at " + where);
  } else {
    run.outcome = ExitCode::kNormal;
    LogLine(run, "end: the normal flow ended, at " + where);
  }
}

void LogPifFixUp(const RunState& run, PifResult result) {
  if (!run.log) return;
  const std::string* a = VarValue(run, 'A');
  const std::string* b = VarValue(run, 'B');
  switch (result) {
    case PifResult::kWritten:
      LogLine(run, "PIF fix-up: " + *a + "\\LHARC.PIF now names " + *b + "\\LHARC.EXE");
      break;
    case PifResult::kNoA: LogLine(run, "PIF fix-up not done: variable A is not set"); break;
    case PifResult::kNoB: LogLine(run, "PIF fix-up not done: variable B is not set"); break;
    case PifResult::kTooLong:
      LogLine(run, "PIF fix-up not done: " + *b + "\\LHARC.EXE does not fit the 63-byte field");
      break;
    case PifResult::kNoProgram:
      LogLine(run, "PIF fix-up not done: there is no " + *b + "\\LHARC.EXE");
      break;
    case PifResult::kNotOpened:
      LogLine(run, "PIF fix-up not done: " + *a + "\\LHARC.PIF is missing or read-only");
      break;
  }
}

// Memory has run out: what is left to do takes the reserve.
void OutOfMemory(RunState& run, bool& shown) {
  UseMemoryReserve();
  // Whenever the screen comes, even after the flow's end: a failure.
  run.outcome = ExitCode::kFailure;
  if (!shown) ShowMemoryError();
  shown = true;
  Fits([&] { NoteFailure(run, "the memory-error screen"); });
}

// The one way out once the script is loaded: the PIF fix-up, then every
// variable released and the script let go (its owner releases it).
ExitCode StopPath(RunState& run, bool& memory_shown) {
  PifResult fixed = PifResult::kNotOpened;
  auto fix = [&] { fixed = PifFixUp(VarValue(run, 'A'), VarValue(run, 'B')); };
  // The fix-up writes the same bytes every time: once more, from the
  // reserve.
  if (!Fits(fix)) {
    OutOfMemory(run, memory_shown);
    Fits(fix);
  }
  if (!Fits([&] { LogPifFixUp(run, fixed); })) OutOfMemory(run, memory_shown);
  for (std::unique_ptr<std::string>& slot : run.vars) slot.reset();
  run.script = nullptr;
  return ExitCode::kNormal;
}

}  // namespace

std::string ProgramDirectory(const std::string& program_path) {
  std::size_t slash = program_path.rfind('\\');
  if (slash == std::string::npos) return program_path;
  return program_path.substr(0, slash + 1);
}

namespace {

// Loads with `load`, then runs the sections and takes the stop path.
template <typename Load>
ExitCode LoadAndRun(RunState& run, Script& script, Load load) {
  // A table that ran out, or memory, means the memory screen.
  LoadResult loaded = LoadResult::kTooLarge;
  Fits([&] { loaded = load(); });
  if (loaded == LoadResult::kNotOpened) return ExitCode::kNotRun;
  run.script = &script;
  Ended ended = Ended::kNoMemory;
  Fits([&] {
    LogLine(run, "script " + script.name);
    LogLine(run, "drives " + DescribeDrives());
    LogLine(run, "command processor " + DescribeCommandProcessor());
    if (loaded == LoadResult::kLoaded) ended = RunSections(run);
  });
  bool memory_shown = false;
  if (ended == Ended::kNoMemory) OutOfMemory(run, memory_shown);
  if (!Fits([&] { NoteOutcome(run, ended); })) OutOfMemory(run, memory_shown);
  return StopPath(run, memory_shown);
}

}  // namespace

void StopOutOfMemory() {
  UseMemoryReserve();
  ShowMemoryError();
}

ExitCode RunInstaller(RunState& run, const std::string& program_path) {
  Script script;
  return LoadAndRun(run, script,
                    [&] { return LoadInfo(script, ProgramDirectory(program_path), &run.limits); });
}

ExitCode RunScriptFile(RunState& run, const std::string& host_path, std::string& error) {
  Script script;
  return LoadAndRun(run, script,
                    [&] { return LoadInfoFile(script, host_path, error, &run.limits); });
}
