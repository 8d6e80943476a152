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

// kDone when the section is finished, kStop when the run must stop (the
// message has been written).
SectionResult RunMergeSection(RunState& run, const Section& section);

// --- The rules for single lines, for the step, the checker and the tests ----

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
