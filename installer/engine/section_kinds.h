// The script language in one table: each section kind with its letter, its
// header keyword and how its lines are told apart. The loader reads the
// keywords from it, the runner dispatches on the kind it gives, and the
// checker classifies lines with it; a new kind is a row here, an entry in
// SectionKind, and its step in installer/steps/.
#ifndef KIT_ENGINE_SECTION_KINDS_H
#define KIT_ENGINE_SECTION_KINDS_H

#include <string>
#include <vector>

// ORDER: the rows of kSectionKinds follow this list from kQuestions on.
enum class SectionKind {
  kSeparator,  // the record the loader puts before each [FATALERROR]
  kQuestions,
  kConfirm,
  kDos,
  kMerge,
  kFatal,
  kUnknown  // a header whose kind letter is none of the five (]][DOS])
};

// What a line is, as the section it stands in takes it.
enum class LineKind {
  kOutside,         // before the first section: never carried out
  kDisplay,         // '"' in any section that shows text
  kComment,         // ';'
  kKeyWait,         // '?' in [QUESTIONS] and [CONFIRM]
  kQuestion,        // '%' in [QUESTIONS]
  kDefault,         // the line after a question, in its section
  kExistCheck,      // '&' in [CONFIRM]
  kSpaceCheck,      // '@' in [CONFIRM]
  kAnswer,          // any other line of [QUESTIONS] and [CONFIRM]
  kFatalLine,       // a line a [FATALERROR] section cannot carry out
  kDosLine,         // any line of a [DOS] section but comments and display lines
  kMergeLine,       // any line of a [MERGE] section
  kUnknownKindLine  // a line of a section whose kind is unknown: never runs
};

// A line's first character (column 1, nothing skipped) and what it makes
// the line.
struct LineMark {
  char first;
  LineKind kind;
};

struct SectionKindInfo {
  SectionKind kind;
  char letter;          // the kind letter, upper case
  const char* keyword;  // the header up to its ']', upper case: "[QUESTIONS"
  const char* name;     // for messages: "[QUESTIONS]"
  LineMark marks[5];    // first characters that mark a line; '\0' ends the list
  LineKind other;       // every other line
};

// One row per kind, kQuestions to kFatal, in the order of SectionKind.
extern const SectionKindInfo kSectionKinds[5];

// The kind of a header's kind letter, in either case; 0 is the separator.
SectionKind KindOfLetter(int letter);

// The row of `kind`; null for the separator and an unknown kind.
const SectionKindInfo* KindInfo(SectionKind kind);

// The header keyword of a kind, "[QUESTIONS]" and so on; "unknown" for the
// separator and unknown kinds.
std::string KindName(SectionKind kind);

// The kind whose keyword `key` is (upper case, without the ']'); kUnknown
// when it names none.
SectionKind KindOfKeyword(const std::string& key);

// What `line` is in a section of `kind`, by its first character alone.
// The line after a directory question is its default: SectionLineKinds
// knows that, this does not.
LineKind LineKindIn(SectionKind kind, const std::string& line);

// The kind of each line from `first` to `last` of a section of `kind`,
// the line after a question marked as its default when it stands in the
// section. `lines` is the whole line table.
std::vector<LineKind> SectionLineKinds(SectionKind kind, const std::vector<std::string>& lines,
                                       int first, int last);

#endif
