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
#include "platform/drives.h"
#include "platform/memory.h"

namespace {

// The step that carries out a section of each kind.
int RunSection(RunState& run, const Section& section) {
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
  return kSectionStop;
}

// Visits the sections from the cursor on until the run must stop: the end
// of the table or a separator (kSectionDone), a quit or a failure with its
// message written (kSectionStop), or exhausted memory (kSectionNoMemory,
// nothing written yet).
int RunSections(RunState& run) {
  const Script& script = *run.script;
  int first_separator = 0;
  while (first_separator <= script.last_section &&
         script.sections[static_cast<std::size_t>(first_separator)].type !=
             SectionKind::kSeparator) {
    ++first_separator;
  }
  for (;;) {
    if (run.cursor > script.last_section || run.cursor < 0) return kSectionDone;
    if (run.limits.sections_left == 0) return kSectionDone;
    if (run.limits.sections_left > 0) --run.limits.sections_left;
    const Section& section = script.sections[static_cast<std::size_t>(run.cursor)];
    // The separator before [FATALERROR] ends the normal flow.
    if (section.type == SectionKind::kSeparator) return kSectionDone;
    if (section.type == SectionKind::kFatal) {
      run.fatal_section = run.cursor;
    } else if (run.cursor < first_separator) {
      run.fatal_section = -1;  // back in the normal flow
    }
    run.line = -1;
    LogLine(run,
            "line " + std::to_string(section.file_line) + ": section " + Quoted(section.header));
    const int result = RunSection(run, section);
    if (result != kSectionDone) return result;
    ++run.cursor;
  }
}

// How the run ended, from the last section result, for --exit-code and the
// log's last lines.
void NoteOutcome(RunState& run, int result) {
  const Script& script = *run.script;
  std::string where;
  if (result == kSectionStop && run.quit && run.failure.empty()) {
    where = "a quit at line " + std::to_string(FileLine(run, run.line));
  } else if (result == kSectionDone && run.cursor >= 0 && run.cursor <= script.last_section) {
    const std::size_t next = static_cast<std::size_t>(run.cursor) + 1;
    where = "the separator before the [FATALERROR] section at line " +
            std::to_string(next < script.sections.size() ? script.sections[next].file_line : 0);
  } else if (result == kSectionDone) {
    where = "the end of the sections";
  } else {
    // Every stop but a quit is a failure, reported on the console.
    run.outcome = kOutcomeFailure;
    std::string at = run.failure_line > 0 ? " at line " + std::to_string(run.failure_line) : "";
    LogLine(run, "end: failure" + at + ": " + (run.failure.empty() ? "a failure" : run.failure));
    return;
  }
  if (run.fatal_section >= 0) {
    const Section& fatal = script.sections[static_cast<std::size_t>(run.fatal_section)];
    run.outcome = kOutcomeFatal;
    LogLine(run, "end: after the [FATALERROR] section " + Quoted(fatal.label) + " at line " +
                     std::to_string(fatal.file_line) + ", at " + where);
  } else {
    run.outcome = kOutcomeNormal;
    LogLine(run, "end: the normal flow ended, at " + where);
  }
}

void LogPifFixUp(const RunState& run, int result) {
  if (!run.log) return;
  const std::string* a = VarValue(run, 'A');
  const std::string* b = VarValue(run, 'B');
  switch (result) {
    case kPifWritten:
      LogLine(run, "PIF fix-up: " + *a + "\\LHARC.PIF now names " + *b + "\\LHARC.EXE");
      break;
    case kPifNoA: LogLine(run, "PIF fix-up not done: variable A is not set"); break;
    case kPifNoB: LogLine(run, "PIF fix-up not done: variable B is not set"); break;
    case kPifTooLong:
      LogLine(run, "PIF fix-up not done: " + *b + "\\LHARC.EXE does not fit the 63-byte field");
      break;
    case kPifNoProgram:
      LogLine(run, "PIF fix-up not done: there is no " + *b + "\\LHARC.EXE");
      break;
    default:
      LogLine(run, "PIF fix-up not done: " + *a + "\\LHARC.PIF is missing or read-only");
      break;
  }
}

// Memory has run out: what is left to do takes the reserve.
void OutOfMemory(RunState& run, bool& shown) {
  UseMemoryReserve();
  if (!shown) ShowMemoryError();
  shown = true;
  try {
    NoteFailure(run, "the memory-error screen");
  } catch (const std::bad_alloc&) {
  }
}

// The one way out once the script is loaded: the PIF fix-up, then every
// variable released and the script let go (its owner releases it). Returns
// the exit code, 0.
int StopPath(RunState& run, bool& memory_shown) {
  int fixed;
  try {
    fixed = PifFixUp(VarValue(run, 'A'), VarValue(run, 'B'));
  } catch (const std::bad_alloc&) {
    // The fix-up writes the same bytes every time: once more, from the
    // reserve.
    OutOfMemory(run, memory_shown);
    try {
      fixed = PifFixUp(VarValue(run, 'A'), VarValue(run, 'B'));
    } catch (const std::bad_alloc&) {
      fixed = kPifNotOpened;
    }
  }
  try {
    LogPifFixUp(run, fixed);
  } catch (const std::bad_alloc&) {
    OutOfMemory(run, memory_shown);
  }
  for (std::unique_ptr<std::string>& slot : run.vars) slot.reset();
  run.script = nullptr;
  return 0;
}

}  // namespace

std::string ProgramDirectory(const std::string& program_path) {
  std::size_t slash = program_path.rfind('\\');
  if (slash == std::string::npos) return program_path;
  return program_path.substr(0, slash + 1);
}

namespace {

// After the load: the sections, then the stop path.
int RunLoaded(RunState& run, const Script& script, int loaded) {
  run.script = &script;
  int result = loaded < 0 ? kSectionNoMemory : kSectionDone;
  try {
    LogLine(run, "script " + script.name);
    LogLine(run, "drives " + DescribeDrives());
    if (result == kSectionDone) result = RunSections(run);
  } catch (const std::bad_alloc&) {
    result = kSectionNoMemory;
  }
  bool memory_shown = false;
  if (result == kSectionNoMemory) OutOfMemory(run, memory_shown);
  try {
    NoteOutcome(run, result);
  } catch (const std::bad_alloc&) {
    OutOfMemory(run, memory_shown);
  }
  return StopPath(run, memory_shown);
}

}  // namespace

int StopOutOfMemory() {
  UseMemoryReserve();
  ShowMemoryError();
  return 0;
}

int RunInstaller(RunState& run, const std::string& program_path) {
  // Exhausted memory comes as a -1 result from the steps, or as bad_alloc
  // from the allocator; both end in the one memory screen.
  Script script;
  int loaded;
  try {
    loaded = LoadInfo(script, ProgramDirectory(program_path), &run.limits);
  } catch (const std::bad_alloc&) {
    loaded = -1;
  }
  if (loaded == 0) return 255;
  return RunLoaded(run, script, loaded);
}

int RunScriptFile(RunState& run, const std::string& host_path, std::string& error) {
  Script script;
  int loaded;
  try {
    loaded = LoadInfoFile(script, host_path, error, &run.limits);
  } catch (const std::bad_alloc&) {
    loaded = -1;
  }
  if (loaded == 0) return 255;
  return RunLoaded(run, script, loaded);
}
