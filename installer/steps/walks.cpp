#include "installer/steps/walks.h"

#include "installer/engine/answer.h"
#include "installer/engine/expand.h"
#include "installer/engine/messages.h"
#include "installer/steps/ask_path.h"
#include "installer/steps/checks.h"
#include "platform/console.h"

namespace {

// Lines that [QUESTIONS] and [CONFIRM] sections treat alike: display
// lines, comments and key waits. 1 when the line was one of them, 0 when
// the run must stop, -1 when it is of another kind.
int CommonLine(RunState& run, LineKind kind, const std::string& line) {
  switch (kind) {
    case LineKind::kDisplay: {
      std::string text = line;
      ShowStr(run, text);
      return 1;
    }
    case LineKind::kComment: return 1;
    case LineKind::kKeyWait: return GetAnswer(run, line) ? 1 : 0;
    default: return -1;
  }
}

}  // namespace

int QuestionWalk(RunState& run, const Section& section) {
  ClearScreen();
  const int end = section.last;
  for (int n = section.first; n <= end; ++n) {
    run.line = n;
    const std::string& line = LineText(run, n);
    const LineKind kind = LineKindIn(SectionKind::kQuestions, line);
    int common = CommonLine(run, kind, line);
    if (common == 0) return kSectionStop;
    if (common == 1) continue;
    if (kind == LineKind::kQuestion) {
      int r = AskPath(run, n);
      if (r < 0) return kSectionNoMemory;
      if (r == 0) return kSectionStop;
      ++n;  // the default line belongs to the question
      continue;
    }
    // After a go-to the rest of the section is still walked.
    if (TryAnswer(run, line) == kAnswerStop) return kSectionStop;
  }
  return kSectionDone;
}

int ConfirmWalk(RunState& run, const Section& section) {
  ClearScreen();
  const int end = section.last;
  for (int n = section.first; n <= end; ++n) {
    run.line = n;
    const std::string& line = LineText(run, n);
    const LineKind kind = LineKindIn(SectionKind::kConfirm, line);
    int common = CommonLine(run, kind, line);
    if (common == 0) return kSectionStop;
    if (common == 1) continue;
    if (kind == LineKind::kExistCheck || kind == LineKind::kSpaceCheck) {
      CheckLine(run, line);
      continue;
    }
    int r = TryAnswer(run, line);
    if (r == kAnswerStop) return kSectionStop;
    if (r == kAnswerGoTo) return kSectionDone;  // the section ends at once
  }
  return kSectionDone;
}

int FatalWalk(RunState& run, const Section& section) {
  for (int n = section.first; n <= section.last; ++n) {
    run.line = n;
    const std::string& line = LineText(run, n);
    const LineKind kind = LineKindIn(SectionKind::kFatal, line);
    if (kind == LineKind::kDisplay) {
      std::string text = line;
      ShowStr(run, text);
    } else if (kind != LineKind::kComment) {
      ShowFatalLineBox(run);
      return kSectionStop;
    }
  }
  return kSectionDone;
}
