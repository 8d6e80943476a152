// The state of one installer run over a loaded script: the variables, the
// answer register, the section cursor, the armed error action and how the
// run ended. One record is handed to every step, so that each step can be
// tested alone and many scripts can run in one process.
#ifndef KIT_ENGINE_RUN_STATE_H
#define KIT_ENGINE_RUN_STATE_H

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "installer/engine/script.h"

// What a section step reports, the same for every kind: the section is
// finished (a go-to may have set the cursor), or the run must stop (the
// message has been written). Memory that runs out is a std::bad_alloc,
// whether the allocator or the allowance of RunLimits ran out.
enum class SectionResult { kStop, kDone };

// The program's exit codes. How a run ended is one of the first three,
// as --exit-code reports it: the normal flow ended (its end, the
// separator, a quit), it ended after a [FATALERROR] section, or on a
// failure the installer reported. kNotRun: the script could not be read,
// or the drives are wrong.
enum class ExitCode { kNormal = 0, kFatal = 1, kFailure = 2, kNotRun = 255 };

inline int ExitStatus(ExitCode code) { return static_cast<int>(code); }

// Knobs that only the test harness and the fuzzers set; -1 for no limit.
struct RunLimits {
  // How many more script copies or variable buffers may be allocated
  // before memory is taken as exhausted.
  long allocations_left = -1;
  // How many more sections may start before the run ends as at the end of
  // the table (a script may loop for ever).
  long sections_left = -1;
};

// Variables by one-character name; a null slot is empty.
using VarTable = std::array<std::unique_ptr<std::string>, 256>;

struct RunState {
  // The script being run; set by the runner once it is loaded.
  const Script* script = nullptr;

  VarTable vars;

  // The last key, default or check outcome; 0 matches nothing.
  unsigned char answer = 0;
  // The section being run; a go-to sets it to the target's index minus one.
  int cursor = 0;
  // Error branch of [DOS] sections, armed until it runs once.
  bool error_armed = false;
  std::string error_action;
  // On while ADD lines are written: expansion then keeps double quotes.
  int keep_quotes = 0;

  RunLimits limits;

  // What the log and the exit status need to know. The line being carried
  // out (a number in the script's lines, -1 for none) and the ONERROR line
  // of the armed action.
  int line = -1;
  int error_line = -1;
  // The last [FATALERROR] section entered, while the flow has not come
  // back to the sections before the first one; -1 otherwise.
  int fatal_section = -1;
  bool quit = false;     // a quit action ended the run
  std::string failure;   // the failure message that ended it, if any
  int failure_line = 0;  // the file line that led to it; 0 for none
  ExitCode outcome = ExitCode::kNormal;
  std::FILE* log = nullptr;  // the --log file, or null
};

// Takes one allocation from the allowance; throws std::bad_alloc, as the
// allocator would, when it is used up.
void Allocate(RunLimits& limits);

// The script's line `n`, or the empty text when there is no such line or
// no script.
const std::string& LineText(const RunState& run, int n);

// The file line (from 1) of the script's line `n`; 0 when it is not known.
int FileLine(const RunState& run, int n);

#endif
