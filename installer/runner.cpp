#include "installer/runner.h"

#include <new>

#include "installer/engine/answer.h"
#include "installer/engine/expand.h"
#include "installer/engine/loader.h"
#include "installer/engine/messages.h"
#include "installer/engine/run_log.h"
#include "installer/steps/ask_path.h"
#include "installer/steps/checks.h"
#include "installer/steps/dos_section.h"
#include "installer/steps/merge.h"
#include "installer/steps/pif_fixup.h"
#include "platform/command.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/memory.h"

namespace {

char FirstChar(const std::string& line) { return line.empty() ? '\0' : line[0]; }

// Lines that [QUESTIONS] and [CONFIRM] sections treat alike: display
// lines, comments and key waits. 1 when the line was one of them, 0 when
// the run must stop, -1 when it is of another kind.
int CommonLine(RunState& run, const std::string& line) {
  switch (FirstChar(line)) {
    case '"':
      run.work = line;
      ShowStr(run, run.work);
      return 1;
    case ';': return 1;
    case '?': run.work = line; return GetAnswer(run, run.work) ? 1 : 0;
    default: return -1;
  }
}

int QuestionWalk(RunState& run, const Section& section) {
  ClearScreen();
  const int end = section.last;
  for (int n = section.first; n <= end; ++n) {
    run.line = n;
    const std::string& line = LineText(run, n);
    int common = CommonLine(run, line);
    if (common == 0) return kSectionStop;
    if (common == 1) continue;
    if (FirstChar(line) == '%') {
      int r = AskPath(run, n);
      if (r < 0) return kSectionNoMemory;
      if (r == 0) return kSectionStop;
      ++n;  // the default line belongs to the question
      continue;
    }
    // After a go-to the rest of the section is still walked.
    run.work = line;
    if (TryAnswer(run, run.work) == kAnswerStop) return kSectionStop;
  }
  return kSectionDone;
}

int ConfirmWalk(RunState& run, const Section& section) {
  ClearScreen();
  const int end = section.last;
  for (int n = section.first; n <= end; ++n) {
    run.line = n;
    const std::string& line = LineText(run, n);
    int common = CommonLine(run, line);
    if (common == 0) return kSectionStop;
    if (common == 1) continue;
    if (FirstChar(line) == '&' || FirstChar(line) == '@') {
      CheckLine(run, line);
      continue;
    }
    run.work = line;
    int r = TryAnswer(run, run.work);
    if (r == kAnswerStop) return kSectionStop;
    if (r == kAnswerGoTo) return kSectionDone;  // the section ends at once
  }
  return kSectionDone;
}

int FatalWalk(RunState& run, const Section& section) {
  for (int n = section.first; n <= section.last; ++n) {
    run.line = n;
    const std::string& line = LineText(run, n);
    char c = FirstChar(line);
    if (c == '"') {
      run.work = line;
      ShowStr(run, run.work);
    } else if (c != ';') {
      ShowFatalLineBox(run);
      return kSectionStop;
    }
  }
  return kSectionDone;
}

// Visits the sections from the cursor on until the run must stop: the end
// of the table or a separator (kSectionDone), a quit or a failure with its
// message written (kSectionStop), or exhausted memory (kSectionNoMemory,
// nothing written yet).
int RunSections(RunState& run) {
  int first_separator = 0;
  while (first_separator <= run.last_section &&
         run.sections[static_cast<std::size_t>(first_separator)].kind != 0) {
    ++first_separator;
  }
  for (;;) {
    if (run.cursor > run.last_section || run.cursor < 0) return kSectionDone;
    if (run.sections_left == 0) return kSectionDone;
    if (run.sections_left > 0) --run.sections_left;
    const Section section = run.sections[static_cast<std::size_t>(run.cursor)];
    int kind = section.kind;
    if (kind == 0) return kSectionDone;  // the separator before [FATALERROR]
    if (kind >= 'a' && kind <= 'z') kind = kind - 'a' + 'A';
    if (kind == 'F') {
      run.fatal_section = run.cursor;
    } else if (run.cursor < first_separator) {
      run.fatal_section = -1;  // back in the normal flow
    }
    run.line = -1;
    LogLine(run,
            "line " + std::to_string(section.file_line) + ": section " + Quoted(section.header));
    int result;
    switch (kind) {
      case 'C': result = ConfirmWalk(run, section); break;
      case 'D': result = RunDosSection(run, section); break;
      case 'F': result = FatalWalk(run, section); break;
      case 'M': result = RunMergeSection(run, section); break;
      case 'Q': result = QuestionWalk(run, section); break;
      default:
        ShowUnknownKindBox(run);
        run.failure_line = section.file_line;
        return kSectionStop;
    }
    if (result != kSectionDone) return result;
    ++run.cursor;
  }
}

// How the run ended, from the last section result, for --exit-code and the
// log's last lines.
void NoteOutcome(RunState& run, int result) {
  std::string where;
  if (result == kSectionStop && run.quit && run.failure.empty()) {
    where = "a quit at line " + std::to_string(FileLine(run, run.line));
  } else if (result == kSectionDone && run.cursor >= 0 && run.cursor <= run.last_section) {
    const std::size_t next = static_cast<std::size_t>(run.cursor) + 1;
    where = "the separator before the [FATALERROR] section at line " +
            std::to_string(next < run.sections.size() ? run.sections[next].file_line : 0);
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
    const Section& fatal = run.sections[static_cast<std::size_t>(run.fatal_section)];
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
  // Whenever the screen comes, even after the flow's end: a failure.
  run.outcome = kOutcomeFailure;
  if (!shown) ShowMemoryError();
  shown = true;
  try {
    NoteFailure(run, "the memory-error screen");
  } catch (const std::bad_alloc&) {
  }
}

// The one way out once the script is loaded: the PIF fix-up, then every
// line, record and variable released. Returns the exit code, 0.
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
  run.lines.clear();
  run.sections.clear();
  run.labels.clear();
  run.last_section = -1;
  for (std::unique_ptr<std::string>& slot : run.vars) slot.reset();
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
int RunLoaded(RunState& run, int loaded) {
  int result = loaded < 0 ? kSectionNoMemory : kSectionDone;
  try {
    LogLine(run, "script " + run.script_name);
    LogLine(run, "drives " + DescribeDrives());
    LogLine(run, "command processor " + DescribeCommandProcessor());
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
  int loaded;
  try {
    loaded = LoadInfo(run, ProgramDirectory(program_path));
  } catch (const std::bad_alloc&) {
    loaded = -1;
  }
  if (loaded == 0) return 255;
  return RunLoaded(run, loaded);
}

int RunScriptFile(RunState& run, const std::string& script, std::string& error) {
  int loaded;
  try {
    loaded = LoadInfoFile(run, script, error);
  } catch (const std::bad_alloc&) {
    loaded = -1;
  }
  if (loaded == 0) return 255;
  return RunLoaded(run, loaded);
}
