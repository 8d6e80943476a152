// The built installer against input that is not what a script expects:
// pipes and devices where files should be, and answer lines of any length.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/testing/scratch.h"
#include "tests/e2e_support.h"

namespace {

// Mended: the script, the INI file and the PIF are opened only when they
// are plain files. A pipe used to hang the installer for ever, a device to
// fill the disk; now each counts as missing.
TEST(HostileInput, PipesAndDevicesCountAsMissingFiles) {
  {
    Scratch s;
    ASSERT_EQ(mkfifo(s.Path("install.inf").c_str(), 0644), 0);
    ProcessResult r =
        RunProgram(InstallerPath(), {}, s.root, {{"DOS_DRIVES", "C=" + s.root}}, "", 10);
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.out, "ERROR: INSTALL.INF NOT FOUND\n");
  }
  struct Case {
    const char* name;
    const char* ini;  // line 1 of the [MERGE] section
    const char* shown;
  } cases[] = {
      {"pipe as WIN.INI", "C:\\\\WIN.INI", "ERROR: C:\\WIN.INI NOT FOUND\n"},
      {"device as WIN.INI", "D:\\\\ZERO", "ERROR: D:\\ZERO NOT FOUND\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    ASSERT_EQ(mkfifo(s.Path("WIN.INI").c_str(), 0644), 0);
    s.Write("install.inf", std::string("[MERGE]\n") + c.ini + "\nx=\nADD:k=v\n");
    ProcessResult r = RunProgram(InstallerPath(), {}, s.root,
                                 {{"DOS_DRIVES", "C=" + s.root + ";D=/dev"}}, "", 10);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, c.shown);
    EXPECT_FALSE(s.Exists("WIN.tmp"));
  }
  {
    // A pipe as LHARC.PIF is left alone, and the run still ends.
    Scratch s;
    s.MakeDirs("WINDOWS");
    s.Write("APP/LHARC.EXE", "archiver");
    ASSERT_EQ(mkfifo(s.Path("WINDOWS/LHARC.PIF").c_str(), 0644), 0);
    s.Write("install.inf", "[QUESTIONS]\n%A: \nC:\\\\WINDOWS\n%B: \nC:\\\\APP\n\"asked\n");
    ProcessResult r =
        RunProgram(InstallerPath(), {}, s.root, {{"DOS_DRIVES", "C=" + s.root}}, "\n\n", 10);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "\fC:\\WINDOWSC:\\APPasked");
  }
}

// Mended: a typed line was read whole before it was cut, with a search
// that started again after every read. A line of any length is now read
// once, its first 255 characters kept and the rest dropped as it comes;
// the next line is the next answer.
TEST(HostileInput, AHugeAnswerLineIsCutAndTheNextLineIsTheNextAnswer) {
  Scratch s;
  s.Write("install.inf",
          "[QUESTIONS]\n"
          "%A: \n"
          "c:\\\\default\n"
          "\"[&A]\n"
          "?Key\n"
          "Y: G YES\n"
          "[QUESTIONS]:YES\n"
          "\"yes\n");
  std::string input(64 << 20, 'x');
  input += "\r\ny\r\n";
  ProcessResult r = RunInstallerIn(s.root, "C=" + s.root, input);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "\f[C:\\XXXXXXXX]\fyes");
}

}  // namespace
