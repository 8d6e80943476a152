#include "installer/engine/run_state.h"

bool Allocate(RunLimits& limits) {
  if (limits.allocations_left == 0) return false;
  if (limits.allocations_left > 0) --limits.allocations_left;
  return true;
}

const std::string& LineText(const RunState& run, int n) {
  static const Script kNone;
  return LineText(run.script ? *run.script : kNone, n);
}

int FileLine(const RunState& run, int n) { return run.script ? FileLine(*run.script, n) : 0; }
