// The built installer, run as a user runs it: in a folder, with DOS_DRIVES,
// its answers piped in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/testing/scratch.h"
#include "tests/e2e_support.h"
#include "tests/windows_build.h"

namespace fs = std::filesystem;

// The screen says what it always said; standard error says where the
// script was looked for, in a run and in a check.
TEST(InstallerEndToEnd, MissingScriptExits255AndSaysWhereItLooked) {
  Scratch s;
  // The second round shows that --check reports a missing script just as a run does. RunProgram is
  // called directly because RunInstallerIn passes no arguments.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--check"}}) {
    ProcessResult r = RunProgram(InstallerPath(), args, s.root, {{"DOS_DRIVES", "C=" + s.root}}, "");
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.out, "ERROR: INSTALL.INF NOT FOUND\n");
    // The 39 compared below is the length of the quoted beginning of the message, its last space
    // included; the path after it depends on the system.
    if (OnWindowsBuild()) {
      // The program lies on one of the system's drives, and looks there.
      EXPECT_EQ(r.err.compare(0, 39, "installer: no script found: looked for "), 0) << r.err;
      EXPECT_NE(r.err.find("\\install.inf"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, "installer: no script found: looked for install.inf in the current "
                       "directory of drive C:, host path " +
                           s.root + "/install.inf\n");
    }
  }
}

TEST(InstallerEndToEnd, BadDriveMappingIsNamedOnStandardError) {
  SKIP_ON_WINDOWS_BUILD("DOS_DRIVES is not read there; the drives are the system's own");
  Scratch s;
  s.Write("install.inf", "[QUESTIONS]\n\"hello\n");
  // C is valid and holds a script that would print hello, so the empty output shows that one bad
  // entry stops the run before its first section.
  ProcessResult r = RunInstallerIn(s.root, "C=" + s.root + ";D=/no/such/place", "");
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.out, "");  // nothing else happened
  EXPECT_NE(r.err.find("'D=/no/such/place'"), std::string::npos) << r.err;
}

TEST(InstallerEndToEnd, ScriptRunsWithPipedAnswers) {
  Scratch s;
  s.Write("install.inf",
          "; the welcome screen\r\n"
          "[QUESTIONS]\r\n"
          "\"Welcome\\N\\TInstall now?\\N\r\n"
          "?Install Y\r\n"
          "Y: G GO\r\n"
          "N: Q\r\n"
          "[CONFIRM]:go\r\n"
          "\"Going\\N\r\n"
          "[FATALERROR]:FAIL\r\n"
          "\"never\r\n");
  // A blank line takes the Y branch, and G GO finds the section labelled "go", so case does not
  // matter there. Neither the comment line nor the [FATALERROR] section after the last screen
  // shows.
  ProcessResult yes = RunInstallerIn(s.root, "C=" + s.root, "\r\n");
  EXPECT_EQ(yes.exit_code, 0);
  EXPECT_EQ(yes.out, "\fWelcome\n\tInstall now?\n\fGoing\n");
  ProcessResult no = RunInstallerIn(s.root, "C=" + s.root, "n\n");
  EXPECT_EQ(no.exit_code, 0);
  EXPECT_EQ(no.out, "\fWelcome\n\tInstall now?\n");
  // No input at all differs from a blank line: the question reports the end of input instead of
  // taking Y, and the exit code is still 0.
  ProcessResult ended = RunInstallerIn(s.root, "C=" + s.root, "");
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_EQ(ended.out, "\fWelcome\n\tInstall now?\nERROR: END OF INPUT\n");
}

TEST(InstallerEndToEnd, InstallerOnTheDiskFindsItsScriptBesideItself) {
  Scratch s;
  s.MakeDirs("disk/SETUP");
  s.MakeDirs("elsewhere");
  // The program has to lie inside the folder mapped as A, because its own place decides which
  // script it reads.
  fs::copy_file(InstallerPath(), s.Path("disk/SETUP/INSTALL"));
  s.Write("disk/SETUP/INSTALL.INF", "[QUESTIONS]\n\"from the disk\n");
  // This second script has other text, so the output tells which one was read: the one beside the
  // program wins although this one is in the current directory.
  s.Write("elsewhere/install.inf", "[QUESTIONS]\n\"from the current directory\n");
  ProcessResult on_disk =
      RunProgram(s.Path("disk/SETUP/INSTALL"), {}, s.Path("elsewhere"),
                 {{"DOS_DRIVES", "A=" + s.Path("disk") + ";C=" + s.Path("elsewhere")}}, "");
  EXPECT_EQ(on_disk.exit_code, 0);
  EXPECT_EQ(on_disk.out, "\ffrom the disk");
  // Kept outside every drive, it takes install.inf from the current directory.
  ProcessResult outside = RunInstallerIn(s.Path("elsewhere"), "C=" + s.Path("elsewhere"), "");
  EXPECT_EQ(outside.out, "\ffrom the current directory");
}

TEST(InstallerEndToEnd, UnknownKindBoxAndExitCode) {
  Scratch s;
  // "]][DOS]" is not accepted as a section of a known kind, so the error box follows the first
  // screen.
  s.Write("install.inf", "[QUESTIONS]\n\"x\n]][DOS]\n");
  ProcessResult r = RunInstallerIn(s.root, "C=" + s.root, "");
  EXPECT_EQ(r.exit_code, 0);
  // The box is compared byte for byte in code page 437. Its text is 50 characters with two spaces
  // on each side, which gives the 54 line characters above and below.
  EXPECT_EQ(
      r.out,
      "\fx\n\n\t\t\xDA" + std::string(54, '\xC4') +
          "\xBF\n\t\t\xB3  We have a serious problem in the main case of Keys  \xB3\n\t\t\xC0" +
          std::string(54, '\xC4') + "\xD9\n");
}
