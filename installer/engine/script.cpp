/*
 * Looks up script lines, file line numbers and section labels. Labels are found through an
 * open-addressed hash table that IndexLabels builds over the section table; LabelIndex falls back
 * to a linear scan when that table is absent or was built for another section count.
 */
#include "installer/engine/script.h"

#include <cstdint>

#include "installer/engine/text.h"

const std::string& LineText(const Script& script, int n) {
  static const std::string kEmpty;
  if (n < 0 || n >= static_cast<int>(script.lines.size())) return kEmpty;
  return script.lines[static_cast<std::size_t>(n)];
}

int FileLine(const Script& script, int n) {
  if (n < 0 || n >= static_cast<int>(script.file_lines.size())) return 0;
  return script.file_lines[static_cast<std::size_t>(n)];
}

bool SameLabel(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

// Folds case exactly as SameLabel does; labels that compare equal must hash alike or probing would
// miss them.
std::size_t LabelHash(const std::string& label) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a of the upper-cased bytes
  for (char c : label) h = (h ^ static_cast<unsigned char>(UpperChar(c))) * 1099511628211ull;
  return static_cast<std::size_t>(h);
}

namespace {

// The slot of `label` in the table: the one holding its record, or the
// free one where it would go.
std::size_t LabelSlot(const Script& script, const std::string& label) {
  // The mask works only for a power-of-two size, and the probe ends only because at least one slot
  // is free; IndexLabels provides both.
  const std::size_t mask = script.labels.size() - 1;
  std::size_t at = LabelHash(label) & mask;
  while (script.labels[at] >= 0 &&
         !SameLabel(script.sections[static_cast<std::size_t>(script.labels[at])].label, label)) {
    at = (at + 1) & mask;
  }
  return at;
}

}  // namespace

void IndexLabels(Script& script) {
  // At least twice as many slots as records, so that probes stay short.
  std::size_t slots = 16;
  while (slots < 2 * static_cast<std::size_t>(script.last_section + 1)) slots *= 2;
  script.labels.assign(slots, -1);
  for (int i = 0; i <= script.last_section; ++i) {
    const std::size_t at = LabelSlot(script, script.sections[static_cast<std::size_t>(i)].label);
    // A repeated label keeps its first record, the same one the linear scan would return.
    if (script.labels[at] < 0) script.labels[at] = i;
  }
  script.labels_for = script.last_section;
}

int LabelIndex(const Script& script, const std::string& label) {
  // Only the section count is compared, so labels changed in place need a new IndexLabels call.
  if (script.labels_for == script.last_section && !script.labels.empty()) {
    return script.labels[LabelSlot(script, label)];
  }
  for (int i = 0; i <= script.last_section; ++i) {
    if (SameLabel(script.sections[static_cast<std::size_t>(i)].label, label)) return i;
  }
  return -1;
}
