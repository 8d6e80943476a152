#include "installer/engine/script.h"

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

void IndexLabels(Script& script) {
  script.labels.clear();
  for (int i = 0; i <= script.last_section; ++i) {
    script.labels.emplace(UpperText(script.sections[static_cast<std::size_t>(i)].label), i);
  }
  script.labels_for = script.last_section;
}

int LabelIndex(const Script& script, const std::string& label) {
  const std::string wanted = UpperText(label);
  if (script.labels_for == script.last_section) {
    auto found = script.labels.find(wanted);
    return found != script.labels.end() ? found->second : -1;
  }
  for (int i = 0; i <= script.last_section; ++i) {
    if (UpperText(script.sections[static_cast<std::size_t>(i)].label) == wanted) return i;
  }
  return -1;
}
