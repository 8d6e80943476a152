/*
 * Drives a run from loading to clean-up. RunInstaller loads the script, RunSections picks a walk
 * for each section by its kind, and StopPath releases everything at the end. The walks hand each
 * line to a step according to its first character and report whether the run goes on. Steps share
 * the Run record, above all its cursor, which a go-to changes and RunSections then advances.
 */
#include "installer/engine/runner.h"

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
#include "platform/platform.h"

namespace {

char FirstChar(const std::string& line) { return line.empty() ? '\0' : line[0]; }

// Lines that [QUESTIONS] and [CONFIRM] sections treat alike: display
// lines, comments and key waits. 1 when the line was one of them, 0 when
// the run must stop, -1 when it is of another kind.
int CommonLine(Run& run, const std::string& line) {
  switch (FirstChar(line)) {
    case '"':
      run.work = line;
      ShowStr(run, run.work);
      return 1;
    case ';':
      return 1;
    case '?':
      run.work = line;
      return GetAnswer(run, run.work) ? 1 : 0;
    default:
      return -1;
  }
}

}  // namespace

// Carries out the lines in order. A '%' line takes the line after it along as its default, and
// whatever is not a common line or a '%' line is tried as an answer.
int QuestionWalk(Run& run, const Section& section) {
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

// Differs from QuestionWalk in two ways: '&' and '@' lines run checks, and a go-to leaves the
// section at once instead of walking the rest.
int ConfirmWalk(Run& run, const Section& section) {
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

// Only display lines and comments are allowed here. Anything else, an empty line included, shows
// the box and stops the run.
int FatalWalk(Run& run, const Section& section) {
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

void RunSections(Run& run) {
  for (;;) {
    if (run.cursor > run.last_section || run.cursor < 0) return;
    // A copy, so the walk keeps its bounds while the steps work on `run`.
    const Section section = run.sections[static_cast<std::size_t>(run.cursor)];
    int kind = section.kind;
    // Plain flow stops here, so the [FATALERROR] sections behind a separator are reached only by a
    // go-to.
    if (kind == 0) return;  // the separator before the [FATALERROR] sections
    // The loader keeps the header's case, so "[dos]" arrives as 'd' and is folded to 'D'.
    if (kind >= 'a' && kind <= 'z') kind = kind - 'a' + 'A';
    int result;
    switch (kind) {
      case 'C': result = ConfirmWalk(run, section); break;
      case 'D': result = RunDosSection(run, section); break;
      case 'F': result = FatalWalk(run, section); break;
      case 'M': result = RunMergeSection(run, section); break;
      case 'Q': result = QuestionWalk(run, section); break;
      default:
        ShowUnknownKindBox();
        return;
    }
    if (result == kSectionNoMemory) ShowMemoryError();
    if (result != kSectionDone) return;
    // A go-to leaves the cursor one below its target, and this step makes up for it: for section 5
    // it sets 4, for section 0 it sets -1. The range check at the top must therefore come after
    // the increment.
    ++run.cursor;
  }
}

int StopPath(Run& run) {
  // Needs variables A and B, so it must run before the slots are reset below.
  PifFixUp(VarValue(run, 'A'), VarValue(run, 'B'));
  run.lines.clear();
  run.sections.clear();
  run.last_section = -1;
  for (std::unique_ptr<std::string>& slot : run.vars) slot.reset();
  return 0;
}

std::string ProgramDirectory(const std::string& program_path) {
  std::size_t slash = program_path.rfind('\\');
  if (slash == std::string::npos) return program_path;
  // Keeps the backslash, which ScriptPath needs to recognise a directory: "C:\SETUP\X.EXE" gives
  // "C:\SETUP\".
  return program_path.substr(0, slash + 1);
}

int RunInstaller(Run& run, const std::string& program_path) {
  int loaded;
  try {
    loaded = LoadInfo(run, ProgramDirectory(program_path));
  } catch (const std::bad_alloc&) {
    loaded = -1;
  }
  if (loaded == 0) return 255;
  try {
    if (loaded < 0) {
      ShowMemoryError();
    } else {
      RunSections(run);
    }
  } catch (const std::bad_alloc&) {
    // Memory that runs out inside a section ends up here, and the stop path below still runs.
    ShowMemoryError();
  }
  return StopPath(run);
}
