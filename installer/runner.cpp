#include "installer/runner.h"

#include <new>

#include "installer/engine/answer.h"
#include "installer/engine/expand.h"
#include "installer/engine/loader.h"
#include "installer/engine/messages.h"
#include "installer/steps/ask_path.h"
#include "installer/steps/checks.h"
#include "installer/steps/dos_section.h"
#include "installer/steps/merge.h"
#include "installer/steps/pif_fixup.h"
#include "platform/console.h"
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
    const std::string& line = LineText(run, n);
    char c = FirstChar(line);
    if (c == '"') {
      run.work = line;
      ShowStr(run, run.work);
    } else if (c != ';') {
      ShowFatalLineBox();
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
  for (;;) {
    if (run.cursor > run.last_section || run.cursor < 0) return kSectionDone;
    if (run.sections_left == 0) return kSectionDone;
    if (run.sections_left > 0) --run.sections_left;
    const Section section = run.sections[static_cast<std::size_t>(run.cursor)];
    int kind = section.kind;
    if (kind == 0) return kSectionDone;  // the separator before [FATALERROR]
    if (kind >= 'a' && kind <= 'z') kind = kind - 'a' + 'A';
    int result;
    switch (kind) {
      case 'C': result = ConfirmWalk(run, section); break;
      case 'D': result = RunDosSection(run, section); break;
      case 'F': result = FatalWalk(run, section); break;
      case 'M': result = RunMergeSection(run, section); break;
      case 'Q': result = QuestionWalk(run, section); break;
      default: ShowUnknownKindBox(); return kSectionStop;
    }
    if (result != kSectionDone) return result;
    ++run.cursor;
  }
}

// Memory has run out: what is left to do takes the reserve.
void OutOfMemory(bool& shown) {
  UseMemoryReserve();
  if (!shown) ShowMemoryError();
  shown = true;
}

// The one way out once the script is loaded: the PIF fix-up, then every
// line, record and variable released. Returns the exit code, 0.
int StopPath(RunState& run, bool& memory_shown) {
  try {
    PifFixUp(VarValue(run, 'A'), VarValue(run, 'B'));
  } catch (const std::bad_alloc&) {
    // The fix-up writes the same bytes every time: once more, from the
    // reserve.
    OutOfMemory(memory_shown);
    try {
      PifFixUp(VarValue(run, 'A'), VarValue(run, 'B'));
    } catch (const std::bad_alloc&) {
    }
  }
  run.lines.clear();
  run.sections.clear();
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

int RunInstaller(RunState& run, const std::string& program_path) {
  // Exhausted memory comes as a -1 result from the steps, or as bad_alloc
  // from the allocator; both end in the one memory screen below.
  int loaded;
  try {
    loaded = LoadInfo(run, ProgramDirectory(program_path));
  } catch (const std::bad_alloc&) {
    loaded = -1;
  }
  if (loaded == 0) return 255;
  int result = loaded < 0 ? kSectionNoMemory : kSectionDone;
  if (result == kSectionDone) {
    try {
      result = RunSections(run);
    } catch (const std::bad_alloc&) {
      result = kSectionNoMemory;
    }
  }
  bool memory_shown = false;
  if (result == kSectionNoMemory) OutOfMemory(memory_shown);
  return StopPath(run, memory_shown);
}

int StopOutOfMemory() {
  bool shown = false;
  OutOfMemory(shown);
  return 0;
}
