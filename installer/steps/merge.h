// [MERGE] sections: an INI file rewritten, its previous text kept as the
// backup.
//
// Line 1 names the INI file, line 2 is the association text for
// [EXTENSIONS]; ERASE lines name sections to leave out, ADD lines append
// text. The copy goes to base name + ".tmp"; only when it is complete on
// the disk does it replace base name + ".INI", whose previous text stays
// as base name + ".BAK".
#ifndef KIT_STEPS_MERGE_H
#define KIT_STEPS_MERGE_H

#include <string>
#include <vector>

#include "installer/engine/run_state.h"
#include "installer/steps/ini_line.h"
#include "platform/files.h"

// kDone when the section is finished, kStop when the run must stop (the
// message has been written).
SectionResult RunMergeSection(RunState& run, const Section& section);

// The two open files of one [MERGE] section and what the copy learned.
struct MergeFiles {
  PlatformFile* ini = nullptr;
  PlatformFile* work = nullptr;
  std::vector<std::string> erase;   // upper-cased names of sections to leave out
  std::vector<std::string> erased;  // the headers of the sections left out, for the log
  std::string out;                  // bytes for the work file not yet handed to it
  // INI bytes [run_begin, run_end) that go to the work file as they are,
  // after `out` (only one of the two waits at a time).
  long run_begin = 0, run_end = 0;
  bool failed = false;     // a write to the work file went wrong
  bool open_line = false;  // the last byte written is not a line end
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

// --- The rules for single lines, for the steps above and their tests -------

// The expanded path of line 1 up to its first '.' or line feed; dots at the
// very start are passed over ("..\WIN.INI" gives "..\WIN").
std::string BaseName(const std::string& path);

// True for a script line whose text before its first colon is "ERASE" in
// any case; `name` is then the upper-cased section name after the colon.
bool EraseLine(const std::string& line, std::string& name);

// True for a script line whose text before its first colon is "ADD" in any
// case; `text` is then everything after that colon.
bool AddLine(const std::string& line, std::string& text);

#endif
