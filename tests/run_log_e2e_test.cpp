// installer --log FILE: a transcript of the run, for people and scripts.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/scratch.h"
#include "tests/e2e_support.h"
#include "tests/windows_build.h"

namespace fs = std::filesystem;

// Runs the installer with --log on small scripts and compares the log it leaves, along with its
// exit status and, in places, its console text and the files it changed. Each test builds a
// scratch disk, maps it to DOS drive letters through DOS_DRIVES, feeds the answers as standard
// input and then reads the log back. Log entries carry the number of the script line they come
// from, so adding or removing a script line shifts the expected numbers too. The tests that match
// log text are skipped on the Windows build; the one whose log cannot be written runs on both.
TEST(RunLogEndToEnd, AnUnattendedRunReadsAsATranscript) {
  // GTEST_SKIP returns from the test, so this stands ahead of any setup.
  SKIP_ON_WINDOWS_BUILD(
      "on Windows the log's lines end in CR LF, the drives are the system's and the script is "
      "named by its drive");
  Scratch s;
  s.Write("c/WINDOWS/WIN.INI", "[Extensions]\r\nvlq=old\r\n\r\n[Old]\r\nx=1\r\n");
  // copy_file creates no folders, so the WIN.INI written above has to come first: it brings
  // c/WINDOWS into being.
  fs::copy_file(std::string(KIT_SOURCE_DIR) + "/examples/seed/WINDOWS/LHARC.PIF",
                s.Path("c/WINDOWS/LHARC.PIF"));
  // The archiver is there (the command processor here copies nothing), so
  // the fix-up names it.
  s.Write("c/APP/LHARC.EXE", "archiver");
  s.Write("a/install.inf",
          "[QUESTIONS]\r\n"
          "\"Welcome\\N\r\n"
          "?Install Y\r\n"
          "N: Q\r\n"
          "%A: \"Windows: \"\r\n"
          "C:\\\\WINDOWS\r\n"
          "%B: \"Programs: \"\r\n"
          "C:\\\\APP\r\n"
          "[CONFIRM]:CHECK\r\n"
          "& &A\\\\WIN.INI\r\n"
          "N: G NOWIN\r\n"
          "@&B 1000\r\n"
          "[DOS]\r\n"
          "ONERROR: G NOCMD\r\n"
          "MD &B\\\\DATA\r\n"
          "COPY A:\\\\X &B\r\n"
          "[MERGE]\r\n"
          "&A\\\\WIN.INI\r\n"
          "vlq=&B\\\\DRAW.EXE ^.vlq\\N\r\n"
          "ERASE: [Old]\r\n"
          "ADD:[App]\\N\r\n"
          "[FATALERROR]:NOWIN\r\n"
          "\"No WIN.INI\\N\r\n"
          "[FATALERROR]:NOCMD\r\n"
          "\"No command processor\\N\r\n");
  const std::string drives = "A=" + s.Path("a") + ";C=" + s.Path("c");
  // /bin/true ignores its arguments and exits with 0, so COPY counts as a success and the armed
  // ONERROR does not run.
  const std::map<std::string, std::string> env = {{"DOS_DRIVES", drives}, {"COMSPEC", "/bin/true"}};
  // The first empty line takes the default Y, the second takes C:\WINDOWS, and the typed c:\app is
  // logged both as typed and in the upper case form that is used.
  const std::string answers = "\n\nc:\\app\n";
  ProcessResult logged =
      RunProgram(InstallerPath(), {"--log", s.Path("run.log")}, s.Path("a"), env, answers);
  EXPECT_EQ(logged.exit_code, 0);
  EXPECT_EQ(logged.err, "");
  EXPECT_EQ(ReadFile(s.Path("run.log")),
            "script install.inf\n"
            "drives " +
                drives +
                "\n"
                "command processor COMSPEC /bin/true (else command.com)\n"
                "line 1: section \"[QUESTIONS]\"\n"
                "line 3: Enter: the default Y\n"
                "line 5: directory A by default: \"C:\\WINDOWS\"\n"
                "line 7: directory B typed \"c:\\app\": \"C:\\APP\"\n"
                "line 9: section \"[CONFIRM]:CHECK\"\n"
                "line 10: existence check \"C:\\WINDOWS\\WIN.INI\": Y\n"
                "line 12: free-space check \"@C:\\APP 1000\": Y\n"
                "line 13: section \"[DOS]\"\n"
                "line 14: ONERROR armed: \"G NOCMD\"\n"
                "line 15: MD \"C:\\APP\\DATA\": made\n"
                "line 16: command \"COPY A:\\X C:\\APP\": exit status 0\n"
                "line 17: section \"[MERGE]\"\n"
                "line 18: merge \"C:\\WINDOWS\\WIN.INI\": sections erased: [Old]; association line "
                "\"vlq=C:\\APP\\DRAW.EXE ^.vlq\\N\" written in [Extensions]; backup \"C:\\WINDOWS\\WIN.BAK\" made\n"
                "end: the normal flow ended, at the separator before the [FATALERROR] section at "
                "line 22\n"
                "PIF fix-up: C:\\WINDOWS\\LHARC.PIF now names C:\\APP\\LHARC.EXE\n"
                "exit status 0\n");

  // The console shows the same with or without the log.
  Scratch again;
  // The first run has changed its WIN.INI and made folders on C:, so the second needs a fresh
  // disk. The log lies beside folder a, not in it, and is not copied.
  fs::copy(s.Path("a"), again.Path("a"), fs::copy_options::recursive);
  again.Write("c/WINDOWS/WIN.INI", "[Extensions]\r\nvlq=old\r\n\r\n[Old]\r\nx=1\r\n");
  ProcessResult plain = RunProgram(
      InstallerPath(), {}, again.Path("a"),
      {{"DOS_DRIVES", "A=" + again.Path("a") + ";C=" + again.Path("c")}, {"COMSPEC", "/bin/true"}},
      answers);
  EXPECT_EQ(plain.out, logged.out);
  EXPECT_EQ(plain.exit_code, 0);
}

TEST(RunLogEndToEnd, FailuresNameTheLineThatLedToThem) {
  SKIP_ON_WINDOWS_BUILD(
      "on Windows the log's lines end in CR LF, the drives are the system's and the script is "
      "named by its drive");
  Scratch s;
  // The directory question gets the empty line and so its default; the key y then selects the "Y:"
  // action, whose label no section carries.
  s.Write("install.inf",
          "[QUESTIONS]\r\n"
          "%A: \"Directory: \"\r\n"
          "C:\\\\CAF\x82\r\n"
          "?Go Y\r\n"
          "Y: G NOWHERE\r\n");
  // The relative log name is resolved against the working directory, which is the scratch root
  // here.
  ProcessResult r = RunProgram(InstallerPath(), {"--exit-code", "--log", "run.log"}, s.root,
                               {{"DOS_DRIVES", "C=" + s.root}}, "\ny\n");
  EXPECT_EQ(r.exit_code, 2);
  // The console keeps the raw byte 0x82 from the script, where the log below has C3 A9. The error
  // follows the answer directly, with no line break between them.
  EXPECT_EQ(r.out, "\fDirectory: C:\\CAF\x82No match label, ERROR in the spect file.\n");
  // The script's code page 437 text arrives in the log as UTF-8.
  EXPECT_EQ(
      ReadFile(s.Path("run.log")),
      "script install.inf\n"
      "drives C=" +
          s.root +
          "\n"
          "command processor command.com (COMSPEC is not set)\n"
          "line 1: section \"[QUESTIONS]\"\n"
          "line 2: directory A by default: \"C:\\CAF\xC3\xA9\"\n"
          "line 4: key Y pressed\n"
          "end: failure at line 5: No match label, ERROR in the spect file. (a go-to names the "
          "label \"NOWHERE\", which no section has)\n"
          "PIF fix-up not done: variable B is not set\n"
          "exit status 2\n");
}

TEST(RunLogEndToEnd, TheErrorBranchAndAFatalErrorEnd) {
  SKIP_ON_WINDOWS_BUILD(
      "on Windows the log's lines end in CR LF, the drives are the system's and the script is "
      "named by its drive");
  Scratch s;
  s.Write("install.inf",
          "[DOS]\r\n"
          "ONERROR: G NOCMD\r\n"
          "COPY X Y\r\n"
          "[FATALERROR]:NOCMD\r\n"
          "\"No command processor\\N\r\n");
  // Nothing is ever created at "none", so neither the COMSPEC program nor a command.com looked up
  // on PATH can start.
  ProcessResult r = RunProgram(
      InstallerPath(), {"--log", "run.log", "--exit-code"}, s.root,
      {{"DOS_DRIVES", "C=" + s.root}, {"COMSPEC", s.Path("none")}, {"PATH", s.Path("none")}}, "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(
      ReadFile(s.Path("run.log")),
      "script install.inf\n"
      "drives C=" +
          s.root +
          "\n"
          "command processor COMSPEC " +
          s.Path("none") +
          " (else command.com)\n"
          "line 1: section \"[DOS]\"\n"
          "line 2: ONERROR armed: \"G NOCMD\"\n"
          "line 3: command \"COPY X Y\": the command processor could not be started\n"
          "line 2: the ONERROR action runs: \"G NOCMD\"\n"
          "line 2: go-to \"NOCMD\"\n"
          "line 4: section \"[FATALERROR]:NOCMD\"\n"
          "end: after the [FATALERROR] section \"NOCMD\" at line 4, at the end of the sections\n"
          "PIF fix-up not done: variable A is not set\n"
          "exit status 1\n");
}

// What the screen cannot say: an association line that went nowhere (a
// fresh Wine prefix's WIN.INI has no [Extensions] section) or into an
// erased section, and an MD whose name is a file.
TEST(RunLogEndToEnd, AnAssociationNotWrittenAndAnMdThatMadeNothingAreSaid) {
  SKIP_ON_WINDOWS_BUILD(
      "on Windows the log's lines end in CR LF, the drives are the system's and the script is "
      "named by its drive");
  Scratch s;
  s.Write("WIN.INI", "[windows]\r\nload=\r\n");
  s.Write("OLD.INI", "[Extensions]\r\nvlq=old\r\n");
  // A plain file takes the name that the first MD wants for its folder.
  s.Write("APP", "a file");
  s.Write("install.inf",
          "[DOS]\r\n"
          "MD C:\\\\APP\r\n"
          "MD C:\\\\NEW\r\n"
          "[MERGE]\r\n"
          "C:\\\\WIN.INI\r\n"
          "vlq=x ^.vlq\\N\r\n"
          "[MERGE]\r\n"
          "C:\\\\OLD.INI\r\n"
          "vlq=x ^.vlq\\N\r\n"
          "ERASE: [Extensions]\r\n");
  ProcessResult r = RunProgram(InstallerPath(), {"--log", "run.log"}, s.root,
                               {{"DOS_DRIVES", "C=" + s.root}, {"COMSPEC", "/bin/true"}}, "");
  // Neither the failed MD nor the unwritten association lines make the run fail.
  EXPECT_EQ(r.exit_code, 0);
  const std::string log = ReadFile(s.Path("run.log"));
  // Each text stops at "backup", leaving the rest of the entry unchecked. In the second merge
  // ERASE comes after the vlq line in the script, yet the line still counts as lost with its
  // section.
  for (const char* line :
       {"line 2: MD \"C:\\APP\": failed: a file of that name is in the way, no folder made\n",
        "line 3: MD \"C:\\NEW\": made\n",
        "line 5: merge \"C:\\WIN.INI\": sections erased: none; association line \"vlq=x "
        "^.vlq\\N\" not written: the file has no [Extensions] section; backup",
        "line 8: merge \"C:\\OLD.INI\": sections erased: [Extensions]; association line \"vlq=x "
        "^.vlq\\N\" not written: its [Extensions] section was erased; backup"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
  }
}

TEST(RunLogEndToEnd, ALogThatCannotBeWrittenStopsBeforeAnything) {
  Scratch s;
  s.Write("install.inf", "[DOS]\r\nMD C:\\\\RAN\r\n");
  // A folder cannot be opened as a file for writing, which makes the log fail on either build.
  s.MakeDirs("folder");
  ProcessResult r =
      RunProgram(InstallerPath(), {"--log", "folder"}, s.root, {{"DOS_DRIVES", "C=" + s.root}}, "");
  // The status is 255 even without --exit-code.
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("cannot write the log 'folder'"), std::string::npos) << r.err;
  // The script's only action would have made this folder, so its absence shows that the script did
  // not run.
  EXPECT_FALSE(fs::exists(s.Path("RAN")));
}

// However many sections a merge erases, its log line names the first few,
// each cut short, and counts the rest.
TEST(RunLogEndToEnd, ManyErasedSectionsAreCounted) {
  SKIP_ON_WINDOWS_BUILD("on Windows the log's lines end in CR LF");
  Scratch s;
  s.Write("install.inf", "[MERGE]\r\nC:\\\\WIN.INI\r\nx\r\nERASE:[Old1]\r\n");
  // The header is 107 characters long, 7 plus 100, so it must be cut in the log. The text after
  // the bracket does not stop it from matching [Old1].
  const std::string long_header = "[Old1] " + std::string(100, 'h');
  std::string ini = long_header + "\r\nk=v\r\n";
  // The loop adds 4,099 headers to the long one, 4,100 sections in all.
  for (int i = 1; i < 4100; ++i) ini += "[Old1]\r\n";
  s.Write("WIN.INI", ini + "[Kept]\r\n");
  ProcessResult r = RunProgram(InstallerPath(), {"--log", s.Path("run.log")}, s.root,
                               {{"DOS_DRIVES", "C=" + s.root}}, "");
  EXPECT_EQ(r.exit_code, 0);
  // All the [Old1] sections are gone, with the k=v line of the first, and the file ends in one
  // blank line.
  EXPECT_EQ(ReadFile(s.Path("WIN.INI")), "[Kept]\r\n\r\n");
  std::string log = ReadFile(s.Path("run.log"));
  // The first 79 characters of the long header and four short ones make five named sections,
  // leaving 4,100 - 5 = 4,095 to be counted.
  std::string line = "merge \"C:\\WIN.INI\": sections erased: " + long_header.substr(0, 79) +
                     "..., [Old1], [Old1], [Old1], [Old1] and 4,095 more; association line";
  EXPECT_NE(log.find(line), std::string::npos) << log;
}
