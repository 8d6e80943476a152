/*
 * Feeds small scripts to the loader and compares the line table, section table, file line numbers
 * and error results with values worked out by hand. The usual route is Load, which writes the
 * script into a scratch folder, maps that folder as drive C: and captures the console while
 * LoadInfo runs; ExpectSections then checks the records one by one. Cases about host paths call
 * LoadInfoFile directly, and one of them holds its tables against those of the DOS route.
 */
#include "installer/engine/loader.h"

#include <gtest/gtest.h>

#include "installer/testing/script_harness.h"
#include "platform/console.h"
#include "platform/console_redirect.h"

namespace {

// Loads `script` as C:\install.inf; the captured console goes to `output`.
LoadResult Load(const Scratch& s, const std::string& script, Script& run,
                std::string* output = nullptr, RunLimits* limits = nullptr) {
  s.Write("install.inf", script);
  UseDrives("C=" + s.root, s.root);
  std::string out, in;
  ConsoleRedirect(&out, &in);
  LoadResult r;
  try {
    r = LoadInfo(run, "C:\\", limits);
  } catch (...) {
    // The redirect points at the locals `out` and `in`, so it has to be undone before an exception
    // leaves this scope; AllocationFailureStopsAtOnce takes this way out.
    ConsoleRedirect(nullptr, nullptr);
    throw;
  }
  ConsoleRedirect(nullptr, nullptr);
  if (output) *output = out;
  return r;
}

// An expected record. `kind` is the header's second character as written, or 0 for a separator.
// `first` and `last` are inclusive indexes into the line table, so a section without lines has
// `last` one below `first`.
struct Rec {
  std::string label;
  int kind, first, last;
};

void ExpectSections(const Script& run, const std::vector<Rec>& want) {
  // ASSERT_EQ leaves the helper on a size mismatch, which keeps the loop below from indexing past
  // the end of `run.sections`.
  ASSERT_EQ(run.sections.size(), want.size());
  EXPECT_EQ(run.last_section, static_cast<int>(want.size()) - 1);
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(run.sections[i].label, want[i].label);
    EXPECT_EQ(run.sections[i].kind, want[i].kind);
    EXPECT_EQ(run.sections[i].first, want[i].first);
    EXPECT_EQ(run.sections[i].last, want[i].last);
  }
}

}  // namespace

// Apart from case, the keyword must match exactly: a space before ']' or before '[' makes the line
// ordinary text, while a missing ']' or extra leading ones do not.
TEST(LoaderHeaders, RecognisesTheFiveKeywordsAsWrittenOrNot) {
  struct Case {
    const char* line;
    bool header;
  } cases[] = {
      {"[DOS]", true},
      {"[dos]", true},
      {"[DOS]:INSTALL", true},
      {"[DOS", true},
      {"[QUESTIONS", true},
      {"[Confirm] check:X", true},
      {"[MERGE]:INI:WIN", true},
      {"[FATALERROR]", true},
      {"]][DOS]", true},
      {"[DOS ]", false},
      {"[DOSX]", false},
      {"[SETUP]", false},
      {"]]]", false},
      {"[QUESTIONS ]", false},
      {" [DOS]", false},
      {"DOS", false},
  };
  for (const Case& c : cases) {
    bool fatal;
    EXPECT_EQ(IsSectionHeader(c.line, fatal), c.header) << c.line;
  }
}

// The directory counts here only with both a drive and a final backslash; the other forms give the
// bare name, which is then looked up in the current directory.
TEST(LoaderHeaders, ScriptPathFollowsTheProgramDirectory) {
  EXPECT_EQ(ScriptPath("A:\\"), "A:\\install.inf");
  EXPECT_EQ(ScriptPath("C:\\SETUP\\"), "C:\\SETUP\\install.inf");
  EXPECT_EQ(ScriptPath("C:\\SETUP"), "install.inf");
  EXPECT_EQ(ScriptPath("\\SETUP\\"), "install.inf");
  EXPECT_EQ(ScriptPath("/usr/bin/installer"), "install.inf");
  EXPECT_EQ(ScriptPath(""), "install.inf");
}

TEST(Loader, BuildsLineAndSectionTables) {
  Scratch s;
  Script run;
  ASSERT_EQ(Load(s,
                 "before the first header\r\n"
                 "[QUESTIONS]\r\n"
                 "\"Hello\r\n"
                 "\r\n"
                 "?Go Y\r\n"
                 "[dos]:Install\r\n"
                 "[CONFIRM] disk check:SPACE\r\n"
                 " \r\n"
                 "[MERGE]:INI:WIN\r\n"
                 "[FATALERROR]:FAIL\r\n"
                 "\"bad\r\n"
                 "[FATALERROR]:FAIL2\r\n"
                 "[QUESTIONS\r\n"
                 "after\r\n"
                 "[FATALERROR]\r\n",
                 run),
            LoadResult::kLoaded);
  // Headers and empty lines take no place in the table, but a line holding one space does, as does
  // text before the first header.
  EXPECT_EQ(run.lines, (std::vector<std::string>{"before the first header", "\"Hello", "?Go Y", " ",
                                                 "\"bad", "after"}));
  ExpectSections(run, {{"", 'Q', 1, 2},
                       {"Install", 'd', 3, 2},
                       {"SPACE", 'C', 3, 3},
                       {"WIN", 'M', 4, 3},
                       {"", 0, 0, 0},
                       {"FAIL", 'F', 4, 4},
                       {"", 0, 0, 0},
                       {"FAIL2", 'F', 5, 4},
                       {"", 'Q', 5, 5},
                       {"", 0, 0, 0},
                       {"", 'F', 6, 5}});
}

TEST(Loader, KeepsSpacesAndCaseAndSplitsLongLines) {
  Scratch s;
  Script run;
  std::string longline(300, 'x');
  // A line is cut after 255 characters: 'y' at index 254 ends the first piece, 'z' at 255 starts
  // the second, and 300 - 255 leaves 45.
  longline[254] = 'y';
  longline[255] = 'z';
  ASSERT_EQ(Load(s, "[QUESTIONS]\n  Mixed Case  \n" + longline + "\nlast without end", run),
            LoadResult::kLoaded);
  ASSERT_EQ(run.lines.size(), 4u);
  EXPECT_EQ(run.lines[0], "  Mixed Case  ");
  EXPECT_EQ(run.lines[1], longline.substr(0, 255));
  EXPECT_EQ(run.lines[2], longline.substr(255));
  EXPECT_EQ(run.lines[2].size(), 45u);
  EXPECT_EQ(run.lines[3], "last without end");
  ExpectSections(run, {{"", 'Q', 0, 3}});
}

TEST(Loader, HeaderKindIsTheSecondCharacterAndLabelIsCut) {
  Scratch s;
  Script run;
  std::string label(100, 'L');
  ASSERT_EQ(Load(s, "]][DOS]\n[DOS]:" + label + "\n[DOS]:a:b c\n", run), LoadResult::kLoaded);
  // "]][DOS]" passes as a header, yet its second character is ']', so that becomes the kind. A
  // label of 100 characters keeps its first 79, and spaces inside a label stay.
  ExpectSections(run, {{"", ']', 0, -1}, {label.substr(0, 79), 'D', 0, -1}, {"b c", 'D', 0, -1}});
}

// The byte 0x1A ends the text even in the middle of a file, so the line after it never reaches the
// table.
TEST(Loader, CtrlZEndsTheScript) {
  Scratch s;
  Script run;
  ASSERT_EQ(Load(s, "[QUESTIONS]\n\"one\n\x1a\"two\n", run), LoadResult::kLoaded);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"\"one"}));
}

TEST(Loader, ScriptWithoutHeadersLoadsEmptyTable) {
  Scratch s;
  Script run;
  ASSERT_EQ(Load(s, "just text\n", run), LoadResult::kLoaded);
  EXPECT_EQ(run.last_section, -1);
  EXPECT_TRUE(run.sections.empty());
}

TEST(Loader, MissingScriptIsReported) {
  Scratch s;
  UseDrives("C=" + s.root, s.root);
  Script run;
  std::string out, in;
  ConsoleRedirect(&out, &in);
  EXPECT_EQ(LoadInfo(run, "C:\\"), LoadResult::kNotOpened);
  ConsoleRedirect(nullptr, nullptr);
  EXPECT_EQ(out, "ERROR: INSTALL.INF NOT FOUND\n");
}

TEST(Loader, ScriptIsFoundInTheProgramDirectoryOrTheCurrentOne) {
  Scratch s;
  s.Write("SETUP/INSTALL.INF", "[DOS]:setup\n");
  s.Write("work/install.inf", "[DOS]:current\n");
  // The current directory is C:\WORK, so a load that falls back to the bare name finds the script
  // labelled "current" and not the one in SETUP.
  UseDrives("C=" + s.root, s.Path("work"));
  std::string out, in;
  ConsoleRedirect(&out, &in);
  Script a, b, c;
  EXPECT_EQ(LoadInfo(a, "C:\\SETUP\\"), LoadResult::kLoaded);  // found whatever its case
  EXPECT_EQ(LoadInfo(b, "C:\\SETUP"),
            LoadResult::kLoaded);  // no final backslash: the current directory
  EXPECT_EQ(LoadInfo(c, "/opt/kit/installer"), LoadResult::kLoaded);
  ConsoleRedirect(nullptr, nullptr);
  EXPECT_EQ(a.sections.at(0).label, "setup");
  EXPECT_EQ(b.sections.at(0).label, "current");
  EXPECT_EQ(c.sections.at(0).label, "current");
}

TEST(Loader, TooManyLinesOrRecordsIsOutOfMemory) {
  Scratch s;
  std::string lines = "[QUESTIONS]\n";
  // The header takes no line slot, so exactly kMaxLines text lines still fit and one more is too
  // many.
  for (int i = 0; i < kMaxLines; ++i) lines += "\"x\n";
  Script fits;
  EXPECT_EQ(Load(s, lines, fits), LoadResult::kLoaded);
  Script over;
  std::string out;
  EXPECT_EQ(Load(s, lines + "\"one more\n", over, &out), LoadResult::kTooLarge);
  EXPECT_EQ(out, "");  // the loader itself writes nothing

  std::string records;
  // The separators count against the limit too: kMaxSections / 2 headers fill the table to its
  // last index, and a single [DOS] then overflows it.
  for (int i = 0; i < kMaxSections / 2; ++i) records += "[FATALERROR]\n";  // two records each
  Script full;
  EXPECT_EQ(Load(s, records, full), LoadResult::kLoaded);
  EXPECT_EQ(full.last_section, kMaxSections - 1);
  Script beyond;
  EXPECT_EQ(Load(s, records + "[DOS]\n", beyond), LoadResult::kTooLarge);
}

TEST(Loader, AllocationFailureStopsAtOnce) {
  Scratch s;
  Script run;
  RunLimits limits;
  // The record for [DOS] and the lines "a" and "b" use up the three allocations; "c" throws, and
  // what was stored before it stays in place.
  limits.allocations_left = 3;
  EXPECT_THROW(Load(s, "[DOS]\na\nb\nc\nd\n", run, nullptr, &limits), std::bad_alloc);
  EXPECT_EQ(run.lines.size(), 2u);
  EXPECT_EQ(run.sections.size(), 1u);
}

TEST(Loader, EveryLineKnowsItsFileLine) {
  Scratch s;
  Script run;
  std::string longline(300, 'x');
  ASSERT_EQ(
      Load(s, "intro\r\n[QUESTIONS]:A\r\n\r\n\"one\r\n \r\n" + longline + "\r\n[DOS]\r\nlast", run),
      LoadResult::kLoaded);
  EXPECT_EQ(run.file_lines, (std::vector<int>{1, 4, 5, 6, 6, 8}));
  EXPECT_EQ(FileLine(run, 4), 6);  // the rest of the cut line
  EXPECT_EQ(FileLine(run, 99), 0);
  EXPECT_EQ(run.sections.at(0).file_line, 2);
  EXPECT_EQ(run.sections.at(0).header, "[QUESTIONS]:A");
  EXPECT_EQ(run.sections.at(1).file_line, 7);
  EXPECT_EQ(run.name, "C:\\install.inf");
}

TEST(Loader, HostFileIsReadAsTheDosFileWouldBe) {
  Scratch s;
  std::string longline(300, 'x');
  // Mixes a lone carriage return, an empty line, an overlong line, a bare line feed and a 0x1A
  // ahead of a header, so both routes must agree on each. The [DOS] behind the 0x1A must not
  // count, which leaves one section.
  const std::string script =
      "[QUESTIONS]:A\r\n\"cr\rkept\r\n\r\n" + longline + "\n\"end\x1a[DOS]\r\n";
  s.Write("dir/setup.inf", script);
  Script host;
  std::string error;
  ASSERT_EQ(LoadInfoFile(host, s.Path("dir/setup.inf"), error), LoadResult::kLoaded) << error;
  Script dos;
  ASSERT_EQ(Load(s, script, dos), LoadResult::kLoaded);
  EXPECT_EQ(host.lines, dos.lines);
  EXPECT_EQ(host.file_lines, dos.file_lines);
  ASSERT_EQ(host.sections.size(), 1u);
  EXPECT_EQ(host.name, s.Path("dir/setup.inf"));
}

TEST(Loader, HostFileThatCannotBeReadIsNamed) {
  Scratch s;
  // On POSIX systems a folder can be opened for reading and fail only at the first read, so it is
  // tested apart from a missing file.
  s.MakeDirs("folder");
  Script run;
  std::string error;
  EXPECT_EQ(LoadInfoFile(run, s.Path("missing.inf"), error), LoadResult::kNotOpened);
  EXPECT_NE(error.find("missing.inf"), std::string::npos) << error;
  EXPECT_EQ(LoadInfoFile(run, s.Path("folder"), error), LoadResult::kNotOpened);
  EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
}
