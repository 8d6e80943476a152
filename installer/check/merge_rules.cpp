// [MERGE] sections: two lines by position, then ERASE lines, then ADD lines.
#include "installer/check/rules.h"
#include "installer/engine/text.h"
#include "installer/steps/merge.h"

namespace {

// The erase-count report comes at this number plus one, and its message spells the limit out as
// "five", so the two must change together.
const std::size_t kEraseLimit = 5;

// As expanded: quotes dropped, \N a line feed.
bool EndsInLineBreak(const std::string& text) {
  const std::string expanded = Unescaped(text);
  // An association line of two quotes expands to nothing, so it counts as not ending in a line
  // break and gets the association-end warning.
  return !expanded.empty() && expanded.back() == '\n';
}

// Returns false when a comment has shifted the lines taken by position, so
// that the lines after it are not what the author meant either.
bool CheckPositions(const Script& script, const Section& s, std::vector<Diagnostic>& out) {
  // A section without lines has its last line one before its first, which gives 0 here.
  const int count = s.last - s.first + 1;
  // Reported at the header, since the section may have no line to point to. The checks go on after
  // it: with one line, the loop below still looks at the path.
  if (count < 2) {
    out.push_back(
        {s.file_line, true, "merge-short",
         "a [MERGE] section needs the INI file on its first line and the association "
         "text on its second; " +
             std::string(count == 0 ? "without them the merge stops with 'ERROR:  NOT FOUND'"
                                    : "without the second the association text is empty and "
                                      "the vlq= line of [Extensions] is removed") +
             "; write both lines"});
  }
  for (int k = 0; k < 2 && k < count; ++k) {
    const std::string& line = LineText(script, s.first + k);
    const char* what = k == 0 ? "the INI file's path" : "the association text";
    if (!line.empty() && line[0] == ';') {
      std::string shift;
      // The shift is told only for lines that exist. With the comment first in a section of three
      // lines, the second becomes the association text and the third an ERASE or ADD line; with
      // two lines the last part is left out.
      if (k == 0 && count > 1) {
        shift = ", line " + std::to_string(FileLine(script, s.first + 1)) +
                " becomes the association text" +
                (count > 2 ? " and line " + std::to_string(FileLine(script, s.first + 2)) +
                                 " is read as an ERASE or ADD line"
                           : std::string());
      } else if (k == 1 && count > 2) {
        shift = ", and line " + std::to_string(FileLine(script, s.first + 2)) +
                " is read as an ERASE or ADD line";
      }
      Report(out, script, s.first + k, true, "merge-comment",
             std::string("the first two lines of a [MERGE] section are taken by position, "
                         "comments too: this comment is ") +
                 what + shift + "; move comments below the second line");
      return false;
    }
    std::string name;
    if (k == 1 && (EraseLine(line, name) || AddLine(line, name))) {
      Report(out, script, s.first + k, true, "merge-association",
             "the second line of a [MERGE] section is the association text, taken by position: " +
                 Shown(line) +
                 " is written into [Extensions] in place of the vlq= line; put the association "
                 "line (vlq=...) second");
    } else if (k == 1 && !line.empty() && !EndsInLineBreak(line)) {
      Report(out, script, s.first + k, false, "association-end",
             "the association text does not end with \\N, so the next line of the INI file runs "
             "on after it; end it with \\N (or \\N\\N to keep the blank line before the next "
             "section)");
    }
    // Tested apart from the line break above, so one line can get both warnings, as qwd=x without
    // \N does. The text is expanded first so that a leading quote does not hide vlq=, and an empty
    // text is passed over.
    const std::string text = Unescaped(line);
    if (k == 1 && !text.empty() && UpperText(text.substr(0, 4)) != "VLQ=" &&
        !EraseLine(line, name) && !AddLine(line, name)) {
      Report(out, script, s.first + k, false, "association-other",
             "the merge always removes every vlq= line of [Extensions] and writes this text in "
             "their place, so " +
                 Shown(line) +
                 " takes the .VLQ association away from Velloq!; to keep it, write its vlq= line "
                 "first in the text, as in " +
                 Shown("vlq=...\\N" + line));
    }
  }
  // True also for a section that is too short or has an ERASE line second: no line has moved, so
  // those from the third on can still be judged.
  return true;
}

void CheckEraseAndAdd(const Script& script, const Section& s, std::vector<Diagnostic>& out) {
  std::size_t erase_lines = 0;
  int add_part = -1;  // the first line after the ERASE part
  for (int n = s.first + 2; n <= s.last; ++n) {
    const std::string& line = LineText(script, n);
    // Comments and mistyped headers are passed over before add_part is set, so an ERASE line after
    // them is still in time.
    if (!line.empty() && line[0] == ';') continue;
    if (ReportedAsHeader(line, LineKind::kMergeLine)) continue;  // a header written wrong
    std::string name, text;
    const bool erase = EraseLine(line, name);
    if (erase && add_part >= 0) {
      Report(out, script, n, false, "erase-late",
             "ERASE lines are read only before the first other line (line " +
                 std::to_string(FileLine(script, add_part)) +
                 "): this one is ignored and its section stays; move it up");
      continue;
    }
    if (!erase) {
      // Even a line that is ignored closes the ERASE part, and an ERASE line after it is late.
      if (add_part < 0) add_part = n;
      if (!AddLine(line, text)) {
        Report(out, script, n, false, "merge-ignored",
               "a line after the ERASE lines that is neither an ADD line nor a comment is "
               "ignored; to add it to the INI file write " +
                   Shown("ADD:" + line + "\\N"));
      }
      continue;
    }
    // Equality gives one report, at the sixth ERASE line that is in time; a seventh adds none. The
    // sixth still goes through the name checks below.
    if (++erase_lines == kEraseLimit + 1) {
      Report(out, script, n, false, "erase-count",
             "more than five ERASE lines: this installer erases them all, but the format "
             "allows five per [MERGE] section; split them over two [MERGE] sections");
    }
    // The messages need the name as it stands in the script beside the one EraseLine makes of it.
    // For "ERASE: [Old Fonts]" written is "[Old Fonts]", inside is "[Old Fonts" and name is
    // "[Old".
    std::size_t colon = line.find(':');
    std::string written = line.substr(colon + 1);
    std::size_t b = written.find_first_not_of(' ');
    written = b == std::string::npos ? std::string() : written.substr(b);
    std::size_t close = written.find(']');
    // Cut before the ']' so that a space after the bracket does not count as one in the name.
    std::string inside = written.substr(0, close);
    // A missing ']' leaves inside as all of written: "ERASE: Old" is answered with "ERASE: [Old]",
    // and an empty name with "ERASE: [Name]".
    if (name.empty() || name[0] != '[') {
      Report(out, script, n, false, "erase-bracket",
             "the name to erase is matched with the section's header, bracket included: " +
                 Shown(written) + " names no header; write " +
                 Shown("ERASE: [" + (inside.empty() ? std::string("Name") : inside) + "]"));
    } else if (inside.find(' ') != std::string::npos) {
      Report(
          out, script, n, false, "erase-space",
          "the name to erase ends at its first space, so it is " + Shown(name) + ": the section " +
              Shown(written.substr(0, close == std::string::npos ? std::string::npos : close + 1)) +
              " is not erased (and one named " + Shown(name + "]") +
              " would be); sections with spaces in their names cannot be erased, so rename the "
              "section or leave it");
    }
  }
}

}  // namespace

void CheckMergeSections(const Script& script, const ScriptFacts&, std::vector<Diagnostic>& out) {
  for (int i = 0; i <= script.last_section; ++i) {
    const Section& s = script.sections[static_cast<std::size_t>(i)];
    if (s.type != SectionKind::kMerge) continue;
    if (CheckPositions(script, s, out)) CheckEraseAndAdd(script, s, out);
  }
}
