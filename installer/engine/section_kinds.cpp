/*
 * Turns letters, header keywords and first characters into kinds by searching one table of five
 * rows. A letter or keyword gives a SectionKind, and that kind finds its row again when lines are
 * classified. The separator and unknown kinds have no row, so KindInfo gives null for them and its
 * callers here test for that first.
 */
#include "installer/engine/section_kinds.h"

#include "installer/engine/text.h"

// A short mark list ends at '\0', written out or zero-filled. The [CONFIRM] row fills all five
// places and ends by the array's size alone.
const SectionKindInfo kSectionKinds[5] = {
    {SectionKind::kQuestions,
     'Q',
     "[QUESTIONS",
     "[QUESTIONS]",
     {{'"', LineKind::kDisplay},
      {';', LineKind::kComment},
      {'?', LineKind::kKeyWait},
      {'%', LineKind::kQuestion},
      {'\0', LineKind::kAnswer}},
     LineKind::kAnswer},
    {SectionKind::kConfirm,
     'C',
     "[CONFIRM",
     "[CONFIRM]",
     {{'"', LineKind::kDisplay},
      {';', LineKind::kComment},
      {'?', LineKind::kKeyWait},
      {'&', LineKind::kExistCheck},
      {'@', LineKind::kSpaceCheck}},
     LineKind::kAnswer},
    {SectionKind::kDos,
     'D',
     "[DOS",
     "[DOS]",
     {{'"', LineKind::kDisplay}, {';', LineKind::kComment}, {'\0', LineKind::kDosLine}},
     LineKind::kDosLine},
    // The merge takes its lines by their position, whatever they start with.
    {SectionKind::kMerge,
     'M',
     "[MERGE",
     "[MERGE]",
     {{'\0', LineKind::kMergeLine}},
     LineKind::kMergeLine},
    {SectionKind::kFatal,
     'F',
     "[FATALERROR",
     "[FATALERROR]",
     {{'"', LineKind::kDisplay}, {';', LineKind::kComment}, {'\0', LineKind::kFatalLine}},
     LineKind::kFatalLine},
};

SectionKind KindOfLetter(int letter) {
  // No row has letter 0, so without this test a separator would come out as kUnknown.
  if (letter == 0) return SectionKind::kSeparator;
  const char folded = UpperChar(static_cast<char>(letter));
  for (const SectionKindInfo& info : kSectionKinds) {
    if (info.letter == folded) return info.kind;
  }
  return SectionKind::kUnknown;
}

const SectionKindInfo* KindInfo(SectionKind kind) {
  for (const SectionKindInfo& info : kSectionKinds) {
    if (info.kind == kind) return &info;
  }
  return nullptr;
}

std::string KindName(SectionKind kind) {
  const SectionKindInfo* info = KindInfo(kind);
  return info ? info->name : "unknown";
}

SectionKind KindOfKeyword(const std::string& key) {
  for (const SectionKindInfo& info : kSectionKinds) {
    if (key == info.keyword) return info.kind;
  }
  return SectionKind::kUnknown;
}

LineKind LineKindIn(SectionKind kind, const std::string& line) {
  const SectionKindInfo* info = KindInfo(kind);
  if (!info) return LineKind::kUnknownKindLine;
  const char c = line.empty() ? '\0' : line[0];
  for (const LineMark& mark : info->marks) {
    // An empty line also has '\0' as its character, so this test comes before the match and the
    // line gets the row's other kind.
    if (mark.first == '\0') break;
    if (mark.first == c) return mark.kind;
  }
  return info->other;
}

std::vector<LineKind> SectionLineKinds(SectionKind kind, const std::vector<std::string>& lines,
                                       int first, int last) {
  static const std::string kEmpty;
  std::vector<LineKind> kinds;
  for (int n = first; n <= last; ++n) {
    const bool stored = n >= 0 && n < static_cast<int>(lines.size());
    const LineKind k = LineKindIn(kind, stored ? lines[static_cast<std::size_t>(n)] : kEmpty);
    kinds.push_back(k);
    // With first 4 and last 5, "%A" then "?x" gives kQuestion and kDefault: the second line's mark
    // is not looked at. A question on the last line gets no default entry.
    if (k == LineKind::kQuestion && n < last) {
      kinds.push_back(LineKind::kDefault);
      ++n;
    }
  }
  return kinds;
}
