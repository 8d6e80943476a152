#include "installer/engine/run_state.h"

bool Allocate(RunState& run) {
  if (run.allocations_left == 0) return false;
  if (run.allocations_left > 0) --run.allocations_left;
  return true;
}

const std::string& LineText(const RunState& run, int n) {
  static const std::string kEmpty;
  if (n < 0 || n >= static_cast<int>(run.lines.size())) return kEmpty;
  return run.lines[static_cast<std::size_t>(n)];
}

int FileLine(const RunState& run, int n) {
  if (n < 0 || n >= static_cast<int>(run.file_lines.size())) return 0;
  return run.file_lines[static_cast<std::size_t>(n)];
}
