/*
 * Guards the allocation allowance and forwards line lookups to the script, standing in an empty
 * one when none is set.
 */
#include "installer/engine/run_state.h"

#include <new>

void Allocate(RunLimits& limits) {
  if (limits.allocations_left == 0) throw std::bad_alloc();
  // A negative allowance is never counted down, so -1 stays unlimited.
  if (limits.allocations_left > 0) --limits.allocations_left;
}

const std::string& LineText(const RunState& run, int n) {
  static const Script kNone;
  return LineText(run.script ? *run.script : kNone, n);
}

int FileLine(const RunState& run, int n) { return run.script ? FileLine(*run.script, n) : 0; }
