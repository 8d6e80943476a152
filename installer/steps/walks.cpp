/*
 * Walks the lines of a section from first to last, both included, and hands each to the step for
 * its kind. LineKindIn decides the kind from the section as well as the text. The question and
 * confirm walks first offer a line to CommonLine and deal themselves only with what it leaves. A
 * stop from a step ends the walk at once and is passed to the caller.
 */
#include "installer/steps/walks.h"

#include "installer/engine/answer.h"
#include "installer/engine/expand.h"
#include "installer/engine/messages.h"
#include "installer/steps/ask_path.h"
#include "installer/steps/checks.h"
#include "platform/console.h"

namespace {

// Lines that [QUESTIONS] and [CONFIRM] sections treat alike: display
// lines, comments and key waits.
enum class Common { kDone, kStop, kOther };

// kOther means that nothing was done and the caller must handle the line. kStop comes only from a
// key wait whose GetAnswer returned false.
Common CommonLine(RunState& run, LineKind kind, const std::string& line) {
  switch (kind) {
    case LineKind::kDisplay: {
      // ShowStr gets a copy, so the stored line stays as it is.
      std::string text = line;
      ShowStr(run, text);
      return Common::kDone;
    }
    case LineKind::kComment: return Common::kDone;
    case LineKind::kKeyWait: return GetAnswer(run, line) ? Common::kDone : Common::kStop;
    default: return Common::kOther;
  }
}

}  // namespace

SectionResult QuestionWalk(RunState& run, const Section& section) {
  ClearScreen();
  const int end = section.last;
  for (int n = section.first; n <= end; ++n) {
    // The loop counts with n, so a step that changed run.line would not move the walk.
    run.line = n;
    const std::string& line = LineText(run, n);
    const LineKind kind = LineKindIn(SectionKind::kQuestions, line);
    const Common common = CommonLine(run, kind, line);
    if (common == Common::kStop) return SectionResult::kStop;
    if (common == Common::kDone) continue;
    if (kind == LineKind::kQuestion) {
      if (AskPath(run, n) == AskResult::kInputEnded) return SectionResult::kStop;
      ++n;  // the default line belongs to the question
      continue;
    }
    // After a go-to the rest of the section is still walked.
    if (TryAnswer(run, line) == AnswerResult::kStop) return SectionResult::kStop;
  }
  return SectionResult::kDone;
}

SectionResult ConfirmWalk(RunState& run, const Section& section) {
  ClearScreen();
  const int end = section.last;
  for (int n = section.first; n <= end; ++n) {
    run.line = n;
    const std::string& line = LineText(run, n);
    const LineKind kind = LineKindIn(SectionKind::kConfirm, line);
    const Common common = CommonLine(run, kind, line);
    if (common == Common::kStop) return SectionResult::kStop;
    if (common == Common::kDone) continue;
    if (kind == LineKind::kExistCheck || kind == LineKind::kSpaceCheck) {
      // Whatever the check finds, the walk goes on to the next line.
      ChkLine(run, line);
      continue;
    }
    const AnswerResult r = TryAnswer(run, line);
    if (r == AnswerResult::kStop) return SectionResult::kStop;
    if (r == AnswerResult::kGoTo) return SectionResult::kDone;  // the section ends at once
  }
  return SectionResult::kDone;
}

SectionResult FatalWalk(RunState& run, const Section& section) {
  for (int n = section.first; n <= section.last; ++n) {
    run.line = n;
    const std::string& line = LineText(run, n);
    const LineKind kind = LineKindIn(SectionKind::kFatal, line);
    if (kind == LineKind::kDisplay) {
      std::string text = line;
      ShowStr(run, text);
    } else if (kind != LineKind::kComment) {
      // Key waits and answers end here too, as only display lines and comments are accepted.
      ShowFatalLineBox(run);
      return SectionResult::kStop;
    }
  }
  return SectionResult::kDone;
}
