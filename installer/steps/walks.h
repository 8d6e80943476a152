// The sections whose lines the section kind tells apart one by one:
// [QUESTIONS], [CONFIRM] and [FATALERROR]. Each line goes to the step that
// owns its kind (display, key wait, answer, directory question, check).
#ifndef KIT_STEPS_WALKS_H
#define KIT_STEPS_WALKS_H

#include "installer/engine/run_state.h"

// Each returns kDone when the section is finished (a go-to may have set the
// cursor), kStop when the run must stop (the message has been written).

// Clears the screen and walks every line; after a go-to the rest of the
// section is still walked.
SectionResult QuestionWalk(RunState& run, const Section& section);
// Clears the screen and walks the lines until a go-to, which ends the
// section at once.
SectionResult ConfirmWalk(RunState& run, const Section& section);
// Shows display lines, passes over comments, and stops with the fatal-error
// box at any other line.
SectionResult FatalWalk(RunState& run, const Section& section);

#endif
