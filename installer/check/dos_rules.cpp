// Lines of [DOS] sections.
#include "installer/check/rules.h"
#include "installer/engine/text.h"
#include "installer/steps/dos_section.h"

// Gives a line at most one diagnostic: leading blanks are dealt with first and end the line's
// checks, and the chain after them takes the first case that fits.
void CheckDosLines(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out) {
  for (std::size_t i = 0; i < script.lines.size(); ++i) {
    // The rest of an over-long line is skipped because its first character is not the start of
    // what was written, so tests on column 1 would judge it wrongly.
    if (facts.kind[i] != LineKind::kDosLine || ReportedAsHeader(script.lines[i], facts.kind[i]) ||
        Continued(script, i)) {
      continue;
    }
    const int n = static_cast<int>(i);
    const std::string& line = script.lines[i];
    const std::string upper = UpperText(line);
    const DosLineKind what = DosLineKindOf(upper);
    if (line[0] == ' ' || line[0] == '\t') {
      const std::size_t at = line.find_first_not_of(" \t");
      if (at == std::string::npos) {
        Report(out, script, n, false, "dos-blank",
               "the line holds only blanks, which is not an empty line: it is run as a command; "
               "remove the blanks");
        continue;
      }
      // The line is classified again without its blanks, to tell whether they changed its meaning.
      // ONERROR is matched by its first seven letters, so a form with a faulty colon or space
      // counts as well. The offset was found in `line` but cuts `upper`, so UpperText must keep
      // positions.
      const std::string rest = upper.substr(at);
      if (DosLineKindOf(rest) == DosLineKind::kMd || rest.compare(0, 7, "ONERROR") == 0 ||
          rest[0] == '"') {
        Report(out, script, n, true, "dos-indented",
               "the line starts with a blank: MD, ONERROR and display lines are recognised in "
               "column 1 only, so this line is handed to the command processor; remove the "
               "blanks");
      } else {
        Report(out, script, n, false, "dos-blank",
               "the line starts with a blank, which the command processor receives too; "
               "remove the blanks");
      }
      continue;
    }
    std::string armed;
    // MD comes before the test for line breaks: in a path such as C:\NEW, Unescaped would read \N
    // as one.
    if (what == DosLineKind::kMd) {
      const std::string path = MdPath(line);
      if (path.find(';') != std::string::npos) {
        Report(out, script, n, true, "md-comment",
               "everything after MD is the path, so the comment becomes part of the folder "
               "name " +
                   Shown(UpperText(Unescaped(path))) + "; put the comment on a line of its own");
      } else if (!path.empty() && (path.back() == ' ' || path.back() == '\t')) {
        // Shown puts the name in quotes, which makes the blank at its end visible. A path with
        // both a semicolon and trailing blanks is reported as md-comment instead.
        Report(out, script, n, true, "md-blank",
               "everything after MD is the path, so the blanks at the end become part of the "
               "folder name " +
                   Shown(UpperText(Unescaped(path))) + "; remove them");
      }
    } else if (Unescaped(line).find('\n') != std::string::npos && what != DosLineKind::kOnError) {
      // A command has no use for a line break: this is text.
      Report(out, script, n, true, "dos-text",
             Shown(line) +
                 " holds a line break (\\N), so it reads as text, but a [DOS] line that is not "
                 "MD, ONERROR or a display line is handed to the command processor; write " +
                 Shown("\"" + line) + " to show it");
    } else if (upper.compare(0, 7, "ONERROR") == 0 && what != DosLineKind::kOnError) {
      // The rest is cut from `line`, not `upper`, so the suggestion keeps the case as written.
      // 'ONERROR G X' leaves ' G X'; skipping blanks and colons then gives 'G X', and the advice
      // reads 'ONERROR: G X'. With nothing left after the keyword, 'G LABEL' stands in.
      std::string rest = line.substr(upper.compare(0, 8, "ONERROR:") == 0 ? 8 : 7);
      std::size_t start = rest.find_first_not_of(" :");
      Report(out, script, n, true, "onerror-space",
             "an ONERROR line is its keyword 'ONERROR:' and a space: " + Shown(line) +
                 " is run as a command instead, and nothing is armed; write " +
                 Shown("ONERROR: " +
                       (start == std::string::npos ? std::string("G LABEL") : rest.substr(start))));
    } else if (what == DosLineKind::kOnError && !OnErrorAction(upper, armed)) {
      // This is a warning, so on its own it leaves the exit status at 0.
      Report(out, script, n, false, "onerror-no-goto",
             "an ONERROR line arms the go-to that starts at its first G, and this one has none: "
             "nothing is armed; write 'ONERROR: G LABEL'");
    }
  }
}
