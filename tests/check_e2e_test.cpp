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
  const std::string disk = std::string(KIT_SOURCE_DIR) + "/examples/disk";
  ProcessResult r = RunProgram(InstallerPath(), {"--check", "install.inf"}, disk, {}, "");
  EXPECT_EQ(r.out, "install.inf: 0 errors, 0 warnings\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
}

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
  const auto before = fs::last_write_time(s.Path("c/WIN.INI"));
  ProcessResult r = RunProgram(InstallerPath(), {"--check", "disk/setup.inf"}, s.root,
                               {{"DOS_DRIVES", "C=" + s.Path("c")}}, "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "");
  const std::string lines[] = {"disk/setup.inf:4: error: ", "disk/setup.inf:6: error: ",
                               "disk/setup.inf: 2 errors, 0 warnings\n"};
  std::size_t at = 0;
  for (const std::string& line : lines) {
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
  ProcessResult clean = RunProgram(InstallerPath(), {"--check"}, s.root, {{"DOS_DRIVES", ""}}, "");
  EXPECT_EQ(clean.exit_code, 0);
  EXPECT_EQ(clean.out, "install.inf: 0 errors, 0 warnings\n");
  s.Write("install.inf", "[QUESTIONS]\r\n\"ok\\N\r\n Indented\r\n");
  ProcessResult dirty = RunProgram(InstallerPath(), {"--check"}, s.root, {{"DOS_DRIVES", ""}}, "");
  EXPECT_EQ(dirty.exit_code, 1);
  EXPECT_EQ(dirty.out.compare(0, 16, "install.inf:3: e"), 0) << dirty.out;

  ProcessResult missing = RunProgram(InstallerPath(), {"--check", "no.inf"}, s.root, {}, "");
  EXPECT_EQ(missing.exit_code, 255);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("'no.inf'"), std::string::npos) << missing.err;
}
