// installer --check as a script author runs it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/scratch.h"
#include "tests/e2e_support.h"
#include "tests/windows_build.h"

namespace fs = std::filesystem;

// The sample disk's script, as it is in the tree, checks clean.
TEST(CheckEndToEnd, SampleDiskChecksClean) {
  SKIP_ON_WINDOWS_BUILD(
      "the C runtime of Windows ends the report's lines with CR LF; the rules are host-neutral and "
      "checked on the native build");
  // Running inside the disk's folder lets the script be named without a path, and the report
  // repeats the name as it was given.
  const std::string disk = std::string(KIT_SOURCE_DIR) + "/examples/disk";
  ProcessResult r = RunProgram(InstallerPath(), {"--check", "install.inf"}, disk, {}, "");
  EXPECT_EQ(r.out, "install.inf: 0 errors, 0 warnings\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
}

// Run for real, this script would make a folder and change WIN.INI, so the test looks at the
// mapped folder afterwards as well as at the report.
TEST(CheckEndToEnd, ReportsLikeACompilerAndRunsNothing) {
  SKIP_ON_WINDOWS_BUILD(
      "the C runtime of Windows ends the report's lines with CR LF; the rules are host-neutral and "
      "checked on the native build");
  Scratch s;
  s.Write("c/WIN.INI", "[Extensions]\r\nvlq=old\r\n");
  s.Write("disk/setup.inf",
          "[QUESTIONS]\r\n"
          "\r\n"
          "?Go Y\r\n"
          "Y:G NEXT\r\n"
          "[DOS]:NEXT\r\n"
          "MD C:\\\\APP   ; the programs\r\n"
          "[MERGE]\r\n"
          "C:\\\\WIN.INI\r\n"
          "vlq=new\\N\r\n");
  // Taken after the fixture is written and before the program starts, so that a rewrite of WIN.INI
  // shows even if it puts back the same bytes.
  const auto before = fs::last_write_time(s.Path("c/WIN.INI"));
  // C is mapped to a real folder that holds the INI file. Effects of a run would land there, which
  // is what gives the checks for absent files below their meaning.
  ProcessResult r = RunProgram(InstallerPath(), {"--check", "disk/setup.inf"}, s.root,
                               {{"DOS_DRIVES", "C=" + s.Path("c")}}, "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "");
  const std::string lines[] = {"disk/setup.inf:4: error: ", "disk/setup.inf:6: error: ",
                               "disk/setup.inf: 2 errors, 0 warnings\n"};
  std::size_t at = 0;
  for (const std::string& line : lines) {
    // Each search starts at the last match, so the lines must come in this order. A line that is
    // not found leaves `at` alone, and the ones after it are still looked for.
    std::size_t found = r.out.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << r.out;
    if (found != std::string::npos) at = found;
  }
  EXPECT_NE(r.out.find("[unknown-action]\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[md-comment]\n"), std::string::npos) << r.out;
  // Nothing ran: no directory, the INI file as it was, no backup.
  EXPECT_FALSE(fs::exists(s.Path("c/APP")));
  EXPECT_FALSE(fs::exists(s.Path("c/WIN.BAK")));
  EXPECT_EQ(fs::last_write_time(s.Path("c/WIN.INI")), before);
}

TEST(CheckEndToEnd, WithoutAScriptChecksTheOneARunWouldTake) {
  SKIP_ON_WINDOWS_BUILD(
      "the C runtime of Windows ends the report's lines with CR LF; the rules are host-neutral and "
      "checked on the native build");
  Scratch s;
  s.Write("install.inf", "[QUESTIONS]\r\n\"ok\\N\r\n");
  // No script is named, so the program has to find install.inf in its working folder, the scratch
  // root.
  ProcessResult clean = RunProgram(InstallerPath(), {"--check"}, s.root, {{"DOS_DRIVES", ""}}, "");
  EXPECT_EQ(clean.exit_code, 0);
  EXPECT_EQ(clean.out, "install.inf: 0 errors, 0 warnings\n");
  // Write truncates, so this replaces the first script. The new third line starts with a space and
  // has no quote.
  s.Write("install.inf", "[QUESTIONS]\r\n\"ok\\N\r\n Indented\r\n");
  ProcessResult dirty = RunProgram(InstallerPath(), {"--check"}, s.root, {{"DOS_DRIVES", ""}}, "");
  EXPECT_EQ(dirty.exit_code, 1);
  EXPECT_EQ(dirty.out.compare(0, 16, "install.inf:3: e"), 0) << dirty.out;

  ProcessResult missing = RunProgram(InstallerPath(), {"--check", "no.inf"}, s.root, {}, "");
  // A script that is not there exits with 255, distinct from the 1 of a script with errors, and
  // the message goes to standard error with nothing on standard output.
  EXPECT_EQ(missing.exit_code, 255);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("'no.inf'"), std::string::npos) << missing.err;
}

namespace {

// Each report line as "LINE:name", in order.
std::string LinesAndNames(const std::string& report) {
  std::string out;
  for (std::size_t at = 0; at < report.size();) {
    std::size_t end = report.find('\n', at);
    const std::string line = report.substr(at, end - at);
    at = end + 1;
    // The last ' [' is taken because a message may itself hold a section name such as [MERGE]. The
    // summary has no closing ']' and is dropped; an empty line has no ' [' either, so back() is
    // not called on it.
    std::size_t open = line.rfind(" [");
    if (open == std::string::npos || line.back() != ']') continue;
    std::size_t colon = line.find(':');
    // The first colon ends the file name and the digits after it are the line; a column is left
    // out. In 'traps.inf:6:3: error: ' the colon is at 9 and the digits stop at 11, which gives
    // '6'.
    std::size_t digits = line.find_first_not_of("0123456789", colon + 1);
    if (!out.empty()) out += ' ';
    // The name's length is the line's size less `open` and less 3: two characters for ' [' and one
    // for ']'.
    out += line.substr(colon + 1, digits - colon - 1) + ":" +
           line.substr(open + 2, line.size() - open - 3);
  }
  return out;
}

}  // namespace

// A new script for another product, written from the reference alone with
// the mistakes an author meets first: each is reported on its line; the
// same script without them draws nothing.
TEST(CheckEndToEnd, ANewAuthorsTrapsEachOnItsLineAndNoneInTheMendedScript) {
  SKIP_ON_WINDOWS_BUILD(
      "the C runtime of Windows ends the report's lines with CR LF; the rules are host-neutral and "
      "checked on the native build");
  const std::string traps =
      "[QUESTIONS]\r\n"                             // 1
      "\"Quill Writer Setup\\N\r\n"                 // 2
      "%A: \"Windows: \"\r\n"                       // 3
      "C:\\\\WINDOWS\r\n"                           // 4
      "%B: \"Programs: \"\r\n"                      // 5
      "C:\\QUILL\r\n"                               // 6  a single backslash
      "%D: \"Documents: \"\r\n"                     // 7  its default is a display line
      "\"\\N\r\n"                                   // 8
      "  Press Y to install\r\n"                    // 9  indented, no quote
      "?Install Y\r\n"                              // 10
      "N: G CANCLE\r\n"                             // 11 a typo in the label
      "[CONFIRM]\r\n"                               // 12
      "@C: 2147483647\r\n"                          // 13 more than a drive reports
      "X: G NOSPACE\r\n"                            // 14 a check gives Y or N
      "[DOS]\r\n"                                   // 15
      "ONERROR: G CANCEL\r\n"                       // 16
      "Copying Quill Writer ...\\N\r\n"             // 17 text without its quote
      "COPY A:\\QUILL.EXE &B\r\n"                   // 18 a single backslash
      "[MERGE]\r\n"                                 // 19
      "&A\\\\WIN.INI\r\n"                           // 20
      "qwd=&B\\\\QUILL.EXE ^.QWD\\N\r\n"            // 21 another product's association
      "[QUESTONS]:DONE\r\n"                         // 22 a header typo after a [MERGE]
      "\"Quill Writer is installed in &B.\\N\r\n"   // 23
      "?Done\r\n"                                   // 24
      "[FATALERROR]:CANCEL\r\n"                     // 25
      "\"Installation cancelled.\\N\r\n"            // 26
      "[DOS]\r\n"                                   // 27 runs only after CANCEL
      "MD &B\r\n"                                   // 28
      "[FATALERROR]:NOSPACE\r\n"                    // 29
      "\"Not enough space.\\N\r\n";                 // 30
  // Besides the corrected lines, this script makes the folder with MD before the COPY, keeps a vlq
  // entry beside qwd, and has no [DOS] section after a fatal one.
  const std::string mended =
      "[QUESTIONS]\r\n"
      "\"Quill Writer Setup\\N\r\n"
      "%A: \"Windows: \"\r\n"
      "C:\\\\WINDOWS\r\n"
      "%B: \"Programs: \"\r\n"
      "C:\\\\QUILL\r\n"
      "%D: \"Documents: \"\r\n"
      "C:\\\\QUILL\\\\DOCS\r\n"
      "\"Press Y to install\\N\r\n"
      "?Install Y\r\n"
      "N: G CANCEL\r\n"
      "[CONFIRM]\r\n"
      "@C: 2000000\r\n"
      "N: G NOSPACE\r\n"
      "[DOS]\r\n"
      "ONERROR: G CANCEL\r\n"
      "\"Copying Quill Writer ...\\N\r\n"
      "MD &B\r\n"
      "COPY A:\\\\QUILL.EXE &B\r\n"
      "[MERGE]\r\n"
      "&A\\\\WIN.INI\r\n"
      "vlq=C:\\\\VELLOQ\\\\VELLOQ.EXE ^.VLQ\\Nqwd=&B\\\\QUILL.EXE ^.QWD\\N\r\n"
      "[QUESTIONS]:DONE\r\n"
      "\"Quill Writer is installed in &B.\\N\r\n"
      "?Done\r\n"
      "[FATALERROR]:CANCEL\r\n"
      "\"Installation cancelled.\\N\r\n"
      "[FATALERROR]:NOSPACE\r\n"
      "\"Not enough space.\\N\r\n";
  Scratch s;
  s.Write("traps.inf", traps);
  s.Write("mended.inf", mended);
  ProcessResult r = RunProgram(InstallerPath(), {"--check", "traps.inf"}, s.root, {}, "");
  EXPECT_EQ(r.exit_code, 1);
  // Compared as a whole, so a finding too many, one missing or one out of order fails. Lines
  // absent from the list, such as the ONERROR on 16, must draw no named finding.
  EXPECT_EQ(LinesAndNames(r.out),
            "6:unknown-escape 7:question-default 9:indented-line 11:missing-label "
            "13:space-count 14:check-answer 17:dos-text 18:unknown-escape "
            "21:association-other 22:not-a-header 27:after-fatal")
      << r.out;
  EXPECT_NE(r.out.find("did you mean 'CANCEL'?"), std::string::npos) << r.out;
  // Columns count from 1: in 'C:\QUILL' the single backslash is the third character.
  EXPECT_NE(r.out.find("traps.inf:6:3: error: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("lines 23-24 are read as part of the [MERGE] section above too"),
            std::string::npos)
      << r.out;
  ProcessResult m = RunProgram(InstallerPath(), {"--check", "mended.inf"}, s.root, {}, "");
  EXPECT_EQ(m.out, "mended.inf: 0 errors, 0 warnings\n");
  EXPECT_EQ(m.exit_code, 0);
}

// The report is UTF-8 whatever the script's bytes, and a zero byte in a
// line never cuts it short.
TEST(CheckEndToEnd, TheReportIsWholeAndUtf8ForAnyBytes) {
  SKIP_ON_WINDOWS_BUILD(
      "the C runtime of Windows ends the report's lines with CR LF; the rules are host-neutral and "
      "checked on the native build");
  Scratch s;
  // The zero byte is added as a char, since a literal turned into a std::string would end at it. X
  // is not a hex digit, so '\x82X' is two characters.
  s.Write("install.inf", std::string("[QUESTIONS]\r\n?Go Y\r\nY: G CAF\x82\r\nWelcome") + '\0' +
                             "b\r\n[FATALERROR]:CAF\x82X\r\n");
  ProcessResult r = RunProgram(InstallerPath(), {"--check", "install.inf"}, s.root, {}, "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out.find('\0'), std::string::npos);
  // Byte 0x82 is U+00E9 in code page 437, which UTF-8 writes as C3 A9. Passed through unchanged, a
  // lone 0x82 would not be valid UTF-8.
  EXPECT_NE(r.out.find("no section has the label 'CAF\xC3\xA9'"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("did you mean 'CAF\xC3\xA9X'?"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("'N: G CAF\xC3\xA9X'"), std::string::npos) << r.out;
  // The zero byte is shown as the four characters \x00, and the b after it proves that the rest of
  // the line was kept.
  EXPECT_NE(r.out.find("'Welcome\\x00b' is none of the lines"), std::string::npos) << r.out;
  // A count of one takes the singular 'warning', where zero takes the plural.
  EXPECT_NE(r.out.find("install.inf: 2 errors, 1 warning\n"), std::string::npos) << r.out;
}
