// A loaded script: the line table, the section table and the label table,
// as the loader leaves them and read only afterwards. A run refers to one
// (run_state.h); the checker reads one without any run.
#ifndef KIT_ENGINE_SCRIPT_H
#define KIT_ENGINE_SCRIPT_H

#include <string>
#include <utility>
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
      : label(std::move(label_)),
        kind(kind_),
        type(KindOfLetter(kind_)),
        first(first_),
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

struct Script {
  std::vector<std::string> lines;
  std::vector<Section> sections;
  int last_section = -1;  // index of the last record, -1 for none
  // The file line (from 1) of each stored line: empty lines and headers
  // take no number in `lines`, but they do in the file.
  std::vector<int> file_lines;
  // The script as it was opened: a DOS path, or the host path given.
  std::string name;
  // The label table, made once for records 0 to `labels_for`
  // (IndexLabels): an open hash of record indexes (-1 for a free slot),
  // each label's first record, by its label ignoring case. It keeps no copy
  // of the labels.
  std::vector<int> labels;
  int labels_for = -2;
};

// The text of line `n`, or the empty text when there is no such line.
const std::string& LineText(const Script& script, int n);

// The file line (from 1) of line `n`; 0 when it is not known.
int FileLine(const Script& script, int n);

// Makes the label table of records 0 to the last one, the first record of
// a label keeping it. The loader calls it once the script is read.
void IndexLabels(Script& script);

// Labels compared as the go-tos find them, ignoring case; a hash that
// agrees with that.
bool SameLabel(const std::string& a, const std::string& b);
std::size_t LabelHash(const std::string& label);

// Index of the first record whose label equals `label`, ignoring case; -1
// when there is none. Silent. Looks in the label table, or through the
// records when they have changed since it was made.
int LabelIndex(const Script& script, const std::string& label);

#endif
