// Lines of [QUESTIONS], [CONFIRM] and [FATALERROR] sections.
#include <cstdint>

#include "installer/check/rules.h"
#include "installer/engine/answer.h"
#include "installer/engine/expand.h"
#include "installer/engine/text.h"
#include "installer/steps/ask_path.h"
#include "installer/steps/checks.h"

namespace {

// The most free space DiskFree's 16-bit figures can give: 65535 clusters
// of 64 sectors of 512 bytes.
const uint64_t kMostFree = 2147450880u;

const char kBox[] = "the box \"We have a serious problem in the what to do section.\"";

bool Blank(char c) { return c == ' ' || c == '\t'; }

// What an action text does when its key matches, as the runner takes it.
std::string Outcome(const Script& script, const std::string& action) {
  std::string label;
  switch (ActionKind(action, label)) {
    case 'Q': return "the run quits";
    case 'G': {
      const int target = LabelIndex(script, label);
      // Comes before the test for a missing section, because the wording for an empty label, found
      // or not, is left to EmptyLabelTarget.
      if (label.empty()) return "the run goes to " + EmptyLabelTarget(script, target);
      if (target < 0) {
        return "the run goes to the label " + Shown(label) +
               ", which no section has, and stops with \"No match label, ERROR in the spect "
               "file.\"";
      }
      return "the run goes to the section at line " +
             std::to_string(script.sections[static_cast<std::size_t>(target)].file_line);
    }
    default: return std::string("the run stops with ") + kBox;
  }
}

// CheckSectionLines sorts such lines out before it calls CheckAnswer, which relies on finding a
// character that is not blank. Also true for an empty line.
bool AllBlank(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos;
}

// An answer line written as meant: its key, a colon, a space, the action.
std::string AnswerAsMeant(const std::string& line) {
  std::size_t colon = line.find(':');
  // Skips colons and spaces from the first colon on, so "Y:G NEXT" becomes "Y: G NEXT", and "Y:"
  // with nothing after it gets the sample action G LABEL.
  std::size_t action = line.find_first_not_of(" :", colon);
  unsigned char key = AnswerKey(line);
  return std::string(1, static_cast<char>(key)) + ": " +
         (action == std::string::npos ? std::string("G LABEL") : line.substr(action));
}

// Looks at the first character, then the shape, then the action and the key. A fault in the first
// two ends the check, but an unknown action and a key that is never set can both be reported for
// one line. The line must hold a character that is not blank.
void CheckAnswer(const Script& script, const ScriptFacts& facts, int n,
                 std::vector<Diagnostic>& out) {
  const std::string& line = LineText(script, n);
  if (Blank(line[0])) {
    const std::string text = line.substr(line.find_first_not_of(" \t"));
    // The text after the blanks decides the advice: if it is a display line or has the shape of an
    // answer line, removing the blanks is enough; otherwise meant stays empty and a leading quote
    // is proposed.
    std::string meant = text[0] == '"' ? "a display line that is never shown"
                        : AnswerShaped(text)
                            ? "an answer line whose action, from the line's fourth "
                              "character, is not what is written"
                            : "";
    Report(out, script, n, true, "indented-line",
           "the line starts with a blank: lines are told apart by their first character, so " +
               (meant.empty() ? "this text is never shown, and it has no quote either; write " +
                                    Shown("\"" + text) + " to show it"
                              : "this is " + meant + "; remove the blanks"));
    return;
  }
  if (!AnswerShaped(line)) {
    Report(out, script, n, true, "not-a-line-kind",
           Shown(line) +
               " is none of the lines this section knows, so it is taken as an answer "
               "line with the key " +
               Shown(std::string(1, line[0])) +
               ": it is never shown, and when that is the last key " +
               Outcome(script, ActionText(line)) + "; write " + Shown("\"" + line) +
               " for a display line, or 'Y: G LABEL' for an answer line");
    return;
  }
  const std::string action = ActionText(line);
  std::string label;
  const char kind = ActionKind(action, label);
  if (kind == 0) {
    // The form of the line is judged before its content: with a late colon or no space after it,
    // the action shown is a mere cut of the line, so calling it unknown would not explain the
    // mistake.
    std::string why;
    std::size_t colon = line.find(':');
    if (colon > 1) {
      why =
          "the key is only its first character and the action starts at the line's fourth, "
          "so the action is " +
          Shown(action);
    } else if (line.size() > 2 && line[2] != ' ') {
      why = "without a space after the colon the action, from the line's fourth character, is " +
            Shown(action);
    } else {
      why = "its action " + Shown(action) + " is neither 'G LABEL' nor 'Q'";
    }
    Report(out, script, n, true, "unknown-action",
           why + ": when the key matches, the run stops with " + kBox + "; write " +
               Shown(AnswerAsMeant(line)));
  }
  const unsigned char key = AnswerKey(line);
  // A letter from A to Z can come from a key press; another key matches only as the default of a
  // key wait. So "y: G NEXT" is reported unless some key wait has y as its default, and the advice
  // is "Y: G NEXT".
  const bool pressed = key >= 'A' && key <= 'Z';
  if (!pressed && facts.defaults.count(key) == 0) {
    Report(out, script, n, false, "key-never-set",
           "no key gives " + Shown(std::string(1, static_cast<char>(key))) +
               ": keys are taken as upper-case letters, checks give Y or N, and no key wait has "
               "it as its default, so this line never matches; write " +
               Shown(std::string(1, static_cast<char>(UpperChar(static_cast<char>(key)))) +
                     line.substr(1)));
  }
}

void CheckKeyWait(const Script& script, const ScriptFacts& facts, int n,
                  std::vector<Diagnostic>& out) {
  const std::string& line = LineText(script, n);
  // A line without a space, or with one at its end, gives no default to judge. Otherwise the last
  // word counts, meant as a default or not: in "?Press a key" the last space is at index 8, so d
  // is 'k', which is reported unless an answer line has the key 'k'.
  std::size_t space = line.rfind(' ');
  if (space == std::string::npos || space + 1 == line.size()) return;
  const char d = line[space + 1];
  const std::string shown = Shown(std::string(1, d));
  if (!((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z'))) {
    Report(out, script, n, false, "key-default",
           "the default of a key wait is the character after its last space, here " + shown +
               ", which is not a letter: Enter and the space bar give " + shown +
               "; end the line with a space and the default letter, as in '?Install (Y/N) Y'");
  } else if (d >= 'a' && d <= 'z' && facts.answer_keys.count(static_cast<unsigned char>(d)) == 0) {
    Report(out, script, n, false, "key-default",
           "the default " + shown +
               " is kept in lower case and matches only an answer line with the key " + shown +
               ", which the script has none of; write " + Shown(std::string(1, UpperChar(d))));
  }
}

// Judges the form of the question first, then the line that serves as its default. Each part gives
// at most one report, so a question can get two.
void CheckQuestion(const Script& script, const ScriptFacts& facts, int n,
                   std::vector<Diagnostic>& out) {
  const std::string& line = LineText(script, n);
  std::size_t colon = line.find(':');
  // Compared with the colon's place below: in "%A: Path" the name is at index 1, before the colon
  // at 2, while in "%:A" it is at 2, behind the colon at 1, and is reported.
  std::size_t name = QuestionNameAt(line);
  if (colon == std::string::npos) {
    Report(out, script, n, false, "question-form",
           "a directory question without a colon has an empty prompt (the prompt starts two "
           "characters after the colon); write '%A: prompt'");
  } else if (name == std::string::npos || name > colon || Blank(line[name])) {
    Report(out, script, n, false, "question-form",
           "the variable is the first character that is neither '%' nor ':', here " +
               Shown(name == std::string::npos ? std::string() : line.substr(name, 1)) +
               "; write the letter before the colon, as in '%A: prompt'");
  } else if (colon + 1 < line.size() && !Blank(line[colon + 1])) {
    // In "%A:Path" the colon is at index 2 and the prompt starts at 4, so it reads "ath". A colon
    // at the very end has no character after it and is passed over.
    Report(out, script, n, false, "question-form",
           "the character after the colon is skipped, so the prompt reads " +
               Shown(line.substr(QuestionPromptAt(line))) + "; write a space after the colon");
  }
  const Section& s =
      script.sections[static_cast<std::size_t>(facts.section_of[static_cast<std::size_t>(n)])];
  // The end of the table is tested first, because both branches after it read line n + 1.
  if (n + 1 >= static_cast<int>(script.lines.size())) {
    Report(out, script, n, false, "question-default",
           "the question is the last line of the script, so it has no default line: Enter "
           "gives an empty value; put the default directory on the next line");
  } else if (n == s.last) {
    Report(out, script, n, false, "question-default",
           "the question is the last line of its section, so its default is the next line of "
           "the script, " +
               Shown(LineText(script, n + 1)) + " (line " +
               std::to_string(FileLine(script, n + 1)) +
               "), which also runs in its own section; put the default right after the question");
  } else {
    const std::string& d = LineText(script, n + 1);
    std::string label;
    // A default looks misplaced when it begins like another kind of line. For an answer line the
    // colon must be followed by a space and a known action: "Y: G DONE" is caught, while the path
    // "C:\\APP" has no space at index 2 and passes. The size test makes sure of a fourth
    // character, where the action begins.
    bool looks =
        !d.empty() &&
        (d[0] == '?' || d[0] == '%' || d[0] == ';' ||
         (d.size() > 3 && d[1] == ':' && d[2] == ' ' && ActionKind(ActionText(d), label) != 0));
    if (!d.empty() && d[0] == '"') {
      // The expansion works on the string it is given, so a copy is used and d keeps the written
      // form for the message. The table is empty because no variable has a value before the run.
      std::string value = d;
      static const VarTable kNoVariables;
      ExpandText(value, kNoVariables, false);
      Report(out, script, n, false, "question-default",
             "the line after a question is its default, so the display line " + Shown(d) +
                 " (line " + std::to_string(FileLine(script, n + 1)) +
                 ") is not shown: it is the default directory, and Enter gives the variable " +
                 Shown(value) +
                 "; show the text before the question, or put it in the prompt, and write the "
                 "default directory right after the question");
    } else if (looks) {
      Report(out, script, n, false, "question-default",
             "the line after a question is its default, so " + Shown(d) + " (line " +
                 std::to_string(FileLine(script, n + 1)) +
                 ") is taken as the default directory and is not carried out; put the default "
                 "right after the question");
    }
  }
}

void CheckExistence(const Script& script, const ScriptFacts& facts, int n,
                    std::vector<Diagnostic>& out) {
  const std::string& line = LineText(script, n);
  if (line.size() < 2 || line[1] == ' ') return;
  const unsigned char name = FoldName(static_cast<unsigned char>(line[1]));
  if (facts.asked.count(name)) return;  // a reference meant as one: &A\\WIN.INI
  // With no question for C, "&C:\\APP" loses its first two characters and ":\APP" is tested; the
  // advice puts the space in: "& C:\\APP".
  Report(
      out, script, n, true, "check-variable",
      "the '&' and the character after it are a variable reference: " + Shown(line.substr(0, 2)) +
          " names variable " + Shown(std::string(1, static_cast<char>(name))) +
          ", which no question asks, so it vanishes and the path tested is " +
          Shown(Unescaped(line.substr(2))) + "; write '& ' and the path, as in " +
          Shown("& " + line.substr(1)));
}

// The count of a free-space line as it is read: digits up to the first
// other character, in 32 bits.
void CheckSpace(const Script& script, int n, std::vector<Diagnostic>& out) {
  // Drive and count are judged apart, so one line can be reported for both.
  const std::string& line = LineText(script, n);
  std::string path, count;
  if (!SpaceLineWords(line.substr(1), path, count)) path.clear();
  const bool has_count = !count.empty();
  // A path that begins with '&' gets its drive from a variable, which is not known before the run.
  if (!path.empty() && path[0] != '&') {
    const char drive = SpaceDrive(path);
    if (drive >= 'a' && drive <= 'z') {
      Report(out, script, n, true, "space-drive",
             "the drive letter " + Shown(std::string(1, drive)) +
                 " is taken as written, and a lower-case letter names no drive: the check "
                 "always answers N; write " +
                 Shown(std::string(1, UpperChar(drive))));
    } else if (!(drive >= 'A' && drive <= 'Z')) {
      Report(out, script, n, true, "space-drive",
             "the path " + Shown(path) +
                 " starts with no drive letter, and only its drive counts: the check always "
                 "answers N; write the drive, as in '@C: 1000000'");
    }
  }
  if (!has_count) {
    Report(out, script, n, true, "space-count",
           "the line has no byte count after the path, which reads as 0: the check always "
           "answers Y; write '@C: 1000000'");
    return;
  }
  if (count.find_first_of("&\\") != std::string::npos) return;  // comes from a variable
  std::size_t i = 0;
  bool negative = false;
  // One sign is stepped over, so i marks where the digits must begin; digits == i below then means
  // that there are none, as in "+" or "ABC".
  if (count[0] == '+' || count[0] == '-') negative = count[i++] == '-';
  uint64_t value = 0;
  std::size_t digits = i;
  while (digits < count.size() && count[digits] >= '0' && count[digits] <= '9') {
    value = value * 10 + static_cast<uint64_t>(count[digits] - '0');
    // Held at 2^40 so that a long row of digits cannot overflow: the next round reaches at most
    // ten times that plus 9, far below 2^64. The held value is still above both limits tested
    // below.
    if (value > (uint64_t{1} << 40)) value = uint64_t{1} << 40;
    ++digits;
  }
  // Keeps the low 32 bits and reads them as signed: 3000000000 becomes 3000000000 - 4294967296 =
  // -1294967296.
  const int32_t read = static_cast<int32_t>(static_cast<uint32_t>(value));
  if (digits == i) {
    Report(out, script, n, true, "space-count",
           "the count " + Shown(count) +
               " has no digits and reads as 0: the check always "
               "answers Y; write the number of bytes in digits");
  } else if (digits < count.size()) {
    // Gathers the digits of the whole word, so for "1,000,000", which is read as 1, the advice is
    // 1000000.
    std::string all;
    for (char c : count) {
      if (c >= '0' && c <= '9') all += c;
    }
    char suffix = UpperChar(count[digits]);
    std::string meant = all;
    // A single K or M right after the digits is taken as a unit: "500K" is read as 500 and the
    // advice is 500 * 1024 = 512000; "2M" gives 2097152.
    if (digits + 1 == count.size() && (suffix == 'K' || suffix == 'M')) {
      meant = std::to_string(value * (suffix == 'K' ? 1024u : 1024u * 1024u));
    }
    Report(out, script, n, true, "space-count",
           "the count is read up to its first character that is not a digit, so " + Shown(count) +
               " is read as " + std::to_string(read) + "; write " + Shown(meant));
  } else if (!negative && value > 2147483647u) {
    // Must come before the test against kMostFree: a count this large exceeds that too, but it
    // wraps and may answer Y, while one from 2147450881 to 2147483647 does not wrap and answers N.
    Report(out, script, n, true, "space-count",
           "the count " + Shown(count) + " is 2^31 or more: it wraps to " + std::to_string(read) +
               (read <= 0 ? ", so the check always answers Y" : "") +
               "; a drive reports at most 2147450880 bytes, so write at most that");
  } else if (!negative && value > kMostFree) {
    Report(out, script, n, true, "space-count",
           "the count " + Shown(count) + " is more than a drive can report (" +
               std::to_string(kMostFree) +
               " bytes, the most its 16-bit figures reach), so the check always answers N; "
               "write at most " +
               std::to_string(kMostFree));
  } else if (negative) {
    Report(out, script, n, true, "space-count",
           "a negative count makes the check always answer Y; write the number of bytes "
           "needed");
  }
}

}  // namespace

// An answer line after a check, with no key wait between them: the check
// gives only Y or N.
void CheckAfterCheck(const Script& script, int n, int check, std::vector<Diagnostic>& out) {
  const std::string& line = LineText(script, n);
  const unsigned char key = AnswerKey(line);
  // Lines of another shape and keys outside A to Z are left to CheckAnswer. For the rest the
  // advice keeps the action and changes the key: "C: G FAIL" becomes "N: G FAIL".
  if (!AnswerShaped(line) || key < 'A' || key > 'Z' || key == 'Y' || key == 'N') return;
  Report(out, script, n, false, "check-answer",
         "the check at line " + std::to_string(FileLine(script, check)) +
             " gives only Y or N, and no key wait stands between them, so the key " +
             Shown(std::string(1, static_cast<char>(key))) + " never matches here; write " +
             Shown("N" + line.substr(1)) + " for the branch taken when the check fails");
}

// Walks the line table once, in order, since a check bears on the answer lines after it, and hands
// a line to the function for its kind. Kinds without a case here are passed over.
void CheckSectionLines(const Script& script, const ScriptFacts& facts,
                       std::vector<Diagnostic>& out) {
  int check = -1;  // the last check of the section, while no key wait followed it
  for (std::size_t i = 0; i < script.lines.size(); ++i) {
    const int n = static_cast<int>(i);
    const std::string& line = script.lines[i];
    const int s = facts.section_of[i];
    // A line in no section gets the separator kind, which neither of the section tests below
    // matches.
    const SectionKind kind =
        s < 0 ? SectionKind::kSeparator : script.sections[static_cast<std::size_t>(s)].type;
    // These steps come before the skip below, so that a line not diagnosed itself still counts as
    // a check or a key wait. The reset at a new section comes first, or it would wipe out a check
    // on that section's first line.
    if (i > 0 && facts.section_of[i - 1] != s) check = -1;
    if (facts.kind[i] == LineKind::kExistCheck || facts.kind[i] == LineKind::kSpaceCheck) check = n;
    if (facts.kind[i] == LineKind::kKeyWait) check = -1;
    if (facts.kind[i] == LineKind::kAnswer && check >= 0) CheckAfterCheck(script, n, check, out);
    // A line that looks like a header is reported as one.
    if (ReportedAsHeader(line, facts.kind[i]) || Continued(script, i)) continue;
    switch (facts.kind[i]) {
      case LineKind::kKeyWait: CheckKeyWait(script, facts, n, out); break;
      case LineKind::kQuestion: CheckQuestion(script, facts, n, out); break;
      case LineKind::kExistCheck: CheckExistence(script, facts, n, out); break;
      case LineKind::kSpaceCheck: CheckSpace(script, n, out); break;
      case LineKind::kFatalLine:
        Report(out, script, n, true, "fatal-line",
               std::string(Blank(line[0]) ? "the line starts with a blank: " : "") +
                   "a [FATALERROR] section carries out only display lines ('\"') and comments "
                   "(';'): this line stops the run with the box \"We have a serious problem in "
                   "the fatal error case.\"" +
                   (Blank(line[0]) ? "; remove the blanks" : "; make it a display line"));
        break;
      case LineKind::kAnswer:
        // Comes first because CheckAnswer looks for a character that is not blank and would not
        // find one here.
        if (AllBlank(line)) {
          Report(out, script, n, false, "blank-line",
                 "the line holds only blanks, which is not an empty line: it is an answer line "
                 "without a key and does nothing; remove the blanks");
        } else if (line[0] == '%' && kind == SectionKind::kConfirm) {
          // The kind of a line depends on its section, so a '%' line can arrive here as an answer
          // line. Reported at this point, it does not also get the general advice of CheckAnswer.
          Report(out, script, n, true, "wrong-section",
                 "directory questions are asked in [QUESTIONS] sections only: in a [CONFIRM] "
                 "section this is an answer line and nothing is asked; move the question and its "
                 "default into a [QUESTIONS] section");
        } else if ((line[0] == '&' || line[0] == '@') && kind == SectionKind::kQuestions) {
          Report(out, script, n, true, "wrong-section",
                 "checks run in [CONFIRM] sections only: in a [QUESTIONS] section this is an "
                 "answer line and nothing is checked; move the check into a [CONFIRM] section");
        } else {
          CheckAnswer(script, facts, n, out);
        }
        break;
      default: break;
    }
  }
}
