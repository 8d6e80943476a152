// The state of one installer run: the loaded script, the variables, the
// answer register, the section cursor and the armed error action. One
// record is handed to every step, so that each step can be tested alone and
// many scripts can run in one process.
#ifndef KIT_ENGINE_RUN_STATE_H
#define KIT_ENGINE_RUN_STATE_H

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "installer/engine/section_kinds.h"

// Table sizes of the script format.
const int kMaxLines = 2000;
const int kMaxSections = 4000;
const std::size_t kMaxLabel = 79;
const std::size_t kMaxScriptLine = 255;

// One section header, or a separator (kind 0) in front of [FATALERROR].
struct Section {
  Section() = default;
  Section(std::string label_, int kind_, int first_, int last_)
      : label(std::move(label_)), kind(kind_), type(KindOfLetter(kind_)), first(first_),
        last(last_) {}

  std::string label;
  int kind = 0;  // the kind letter as written: Q, D, C, M or F
  // The kind, folded once when the header was read.
  SectionKind type = SectionKind::kSeparator;
  int first = 0;  // first line number
  int last = -1;  // last line number; first - 1 when empty
  // Where the header stands in the file (from 1) and how it was written,
  // for diagnostics and the log; 0 and empty for a separator.
  int file_line = 0;
  std::string header;
};

// Results of running one section, the same for every kind.
enum { kSectionStop = 0, kSectionDone = 1, kSectionNoMemory = -1 };

// How a run ended, as --exit-code reports it: the normal flow ended (its
// end, the separator, a quit), it ended after a [FATALERROR] section, or
// on a failure the installer reported.
enum { kOutcomeNormal = 0, kOutcomeFatal = 1, kOutcomeFailure = 2 };

struct RunState {
  // The script, as the loader left it; only read afterwards.
  std::vector<std::string> lines;
  std::vector<Section> sections;
  int last_section = -1;  // index of the last record, -1 for none
  // The file line (from 1) of each stored line: empty lines and headers
  // take no number in `lines`, but they do in the file.
  std::vector<int> file_lines;
  // The script as it was opened: a DOS path, or the host path given.
  std::string script_name;
  // Each label, upper-cased, with the index of its first record: made once
  // for records 0 to `labels_for` (IndexLabels).
  std::unordered_map<std::string, int> labels;
  int labels_for = -2;

  // Variables by one-character name; a null slot is empty.
  std::array<std::unique_ptr<std::string>, 256> vars;

  // The last key, default or check outcome; 0 matches nothing.
  unsigned char answer = 0;
  // The section being run; a go-to sets it to the target's index minus one.
  int cursor = 0;
  // Error branch of [DOS] sections, armed until it runs once.
  bool error_armed = false;
  std::string error_action;
  // On while ADD lines are written: expansion then keeps double quotes.
  int keep_quotes = 0;
  // Each line acted on is copied here and expanded in place.
  std::string work;

  // How many more script copies or variable buffers may be allocated
  // before memory is taken as exhausted; -1 for no limit.
  long allocations_left = -1;

  // What the log and the exit status need to know. The line being carried
  // out (a number in `lines`, -1 for none) and the ONERROR line of the
  // armed action.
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
  // For tests and fuzzing: how many more sections may start before the run
  // ends as at the end of the table (a script may loop for ever); -1 for
  // no limit.
  long sections_left = -1;
};

// Takes one allocation from the run's allowance. False when memory is
// exhausted.
bool Allocate(RunState& run);

// The text of line `n`, or the empty text when there is no such line.
const std::string& LineText(const RunState& run, int n);

// The file line (from 1) of line `n`; 0 when it is not known.
int FileLine(const RunState& run, int n);

#endif
