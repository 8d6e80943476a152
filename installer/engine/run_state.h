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

// What one section step reports, the same for every kind.
enum { kSectionStop = 0, kSectionDone = 1, kSectionNoMemory = -1 };

// How a run ended, as --exit-code reports it: the normal flow ended (its
// end, the separator, a quit), it ended after a [FATALERROR] section, or
// on a failure the installer reported.
enum { kOutcomeNormal = 0, kOutcomeFatal = 1, kOutcomeFailure = 2 };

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
  int outcome = kOutcomeNormal;
  std::FILE* log = nullptr;  // the --log file, or null
};

// Takes one allocation from the allowance. False when memory is exhausted.
bool Allocate(RunLimits& limits);

// The script's line `n`, or the empty text when there is no such line or
// no script.
const std::string& LineText(const RunState& run, int n);

// The file line (from 1) of the script's line `n`; 0 when it is not known.
int FileLine(const RunState& run, int n);

#endif
