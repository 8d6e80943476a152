// The private part of the merge: the two open files of one [MERGE] section
// and the two halves of the copy, for merge.cpp, merge_files.cpp, the
// merge's tests and its benchmark.
#ifndef KIT_STEPS_MERGE_COPY_H
#define KIT_STEPS_MERGE_COPY_H

#include <string>
#include <vector>

#include "installer/engine/run_state.h"
#include "platform/files.h"

// The two open files of one [MERGE] section and what the copy learned.
struct MergeFiles {
  PlatformFile* ini = nullptr;
  PlatformFile* work = nullptr;
  std::vector<std::string> erase;  // upper-cased names of sections to leave out
  // What was left out, for the log and only with one: how many sections,
  // and the first few headers, each cut short.
  bool record = false;
  long long erased_count = 0;
  std::vector<std::string> erased;
  bool extensions_erased = false;  // an [EXTENSIONS] section was among them
  std::string out;                 // bytes for the work file not yet handed to it
  // INI bytes [run_begin, run_end) that go to the work file as they are,
  // after `out` (only one of the two waits at a time).
  long long run_begin = 0, run_end = 0;
  bool failed = false;     // a write to the work file went wrong
  bool open_line = false;  // the last byte written is not a line end
  int associations = 0;    // [EXTENSIONS] sections the association text went into, for the log
};

// Reads the ERASE lines from line `first` on, then copies the INI file into
// the work file without the erased sections and with every [EXTENSIONS]
// section rewritten. Returns the number of the first line after the ERASE
// part (the section's last line + 1 when it has none).
int MergeInfo(RunState& run, MergeFiles& files, const Section& section, int first,
              const std::string& association);

// Writes the ADD texts of lines `first` to the section's last line, then one
// line feed.
void AddInfo(RunState& run, MergeFiles& files, int first, const Section& section);

#endif
