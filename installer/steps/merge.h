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

// kSectionDone when the section is finished, kSectionStop when the run must
// stop (the message has been written).
int RunMergeSection(RunState& run, const Section& section);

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
  std::string out;                  // bytes for the work file not yet handed to it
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
// line feed. Returns 1.
int AddInfo(RunState& run, MergeFiles& files, int first, const Section& section);

// --- The rules for single lines, for the steps above and their tests -------

// The log's account of what was erased: "none", the headers, or the first
// of them and how many more ("[Old1], [Old2], [Old3], [Old4], [Old5] and
// 4,091 more").
std::string ErasedText(const std::vector<std::string>& shown, long long count);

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
