// The installer's command line, as a user types it: every argument is
// understood or refused, and a refused one never starts an installation.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/scratch.h"
#include "tests/e2e_support.h"

namespace fs = std::filesystem;

namespace {

// A script that leaves a mark when it runs.
const char kMarking[] = "[DOS]\r\nMD C:\\\\RAN\r\n";

ProcessResult Installer(const Scratch& s, const std::vector<std::string>& args,
                        const std::string& input = "", const std::string& cwd = "") {
  return RunProgram(InstallerPath(), args, cwd.empty() ? s.root : cwd,
                    {{"DOS_DRIVES", "C=" + s.root}, {"COMSPEC", "/bin/true"}}, input);
}

}  // namespace

TEST(CommandLineEndToEnd, HelpAndVersionRunNothing) {
  Scratch s;
  s.Write("install.inf", kMarking);
  ProcessResult help = Installer(s, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.compare(0, 17, "usage: installer "), 0) << help.out;
  EXPECT_NE(help.out.find("--exit-code"), std::string::npos);
  EXPECT_EQ(help.err, "");
  ProcessResult version = Installer(s, {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.compare(0, 10, "installer "), 0) << version.out;
  EXPECT_EQ(version.out.back(), '\n');
  EXPECT_FALSE(fs::exists(s.Path("RAN")));
}

TEST(CommandLineEndToEnd, RefusedArgumentsExitTwoAndRunNothing) {
  Scratch s;
  s.Write("install.inf", kMarking);
  const std::vector<std::vector<std::string>> refused = {{"--bogus"},
                                                         {"-h"},
                                                         {"a.inf", "b.inf"},
                                                         {"--log"},
                                                         {"--check", "--exit-code"},
                                                         {"--log", "install.inf"}};
  for (const auto& args : refused) {
    SCOPED_TRACE(args[0]);
    ProcessResult r = Installer(s, args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    // One line saying why, then the usage.
    std::size_t eol = r.err.find('\n');
    ASSERT_NE(eol, std::string::npos);
    EXPECT_EQ(r.err.compare(0, 11, "installer: "), 0) << r.err;
    EXPECT_EQ(r.err.compare(eol + 1, 17, "usage: installer "), 0) << r.err;
  }
  EXPECT_FALSE(fs::exists(s.Path("RAN")));
  EXPECT_EQ(fs::file_size(s.Path("install.inf")), sizeof kMarking - 1);  // not emptied by a log
}

// Mended: a log named by a link to install.inf (the script looked for, not
// given) emptied the script before it was read. Every other name of the
// script is refused as its own name is.
TEST(CommandLineEndToEnd, ALogThatIsALinkToTheScriptIsRefused) {
  Scratch s;
  s.Write("install.inf", kMarking);
  fs::create_symlink("install.inf", s.Path("soft.log"));
  fs::create_hard_link(s.Path("install.inf"), s.Path("hard.log"));
  // Relative paths: under Wine an absolute host path is on drive Z:, where
  // the same file is another volume's.
  fs::create_directories(s.Path("sub"));
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--log", "soft.log"},
                                             {"--log", "hard.log"},
                                             {"--log", "soft.log", "install.inf"},
                                             {"--log", "sub/../hard.log", "install.inf"}}) {
    SCOPED_TRACE(args[1] + (args.size() > 2 ? " with the script given" : ""));
    ProcessResult r = Installer(s, args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("would overwrite the script"), std::string::npos) << r.err;
    EXPECT_EQ(fs::file_size(s.Path("install.inf")), sizeof kMarking - 1);
  }
  EXPECT_FALSE(fs::exists(s.Path("RAN")));
  // A log of its own name still runs the script.
  ProcessResult r = Installer(s, {"--log", "run.log"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::exists(s.Path("RAN")));
}

TEST(CommandLineEndToEnd, ScriptPathIsTheOnlyScriptLookedFor) {
  Scratch s;
  s.Write("install.inf", kMarking);
  s.Write("other/setup.inf", "[QUESTIONS]\r\n\"from setup.inf\\N\r\n");
  ProcessResult r = Installer(s, {"other/setup.inf"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "\ffrom setup.inf\n");
  EXPECT_FALSE(fs::exists(s.Path("RAN")));

  // An absolute host path outside every drive is read as well.
  Scratch elsewhere;
  elsewhere.Write("x.inf", "[QUESTIONS]\r\n\"outside\\N\r\n");
  EXPECT_EQ(Installer(s, {elsewhere.Path("x.inf")}).out, "\foutside\n");

  // A script that is not there is named, and install.inf is not taken
  // instead.
  ProcessResult missing = Installer(s, {"nothere.inf"});
  EXPECT_EQ(missing.exit_code, 255);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("'nothere.inf'"), std::string::npos) << missing.err;
  ProcessResult folder = Installer(s, {"other"});
  EXPECT_EQ(folder.exit_code, 255);
  EXPECT_NE(folder.err.find("is a directory"), std::string::npos) << folder.err;
  EXPECT_FALSE(fs::exists(s.Path("RAN")));
}

TEST(CommandLineEndToEnd, ExitCodeTellsHowTheRunEnded) {
  Scratch s;
  s.Write("FILE", "x");  // not a directory: MD below it fails
  const std::string ask = "[QUESTIONS]\r\n?Go Y\r\nY: G NEXT\r\nN: Q\r\nF: G FAIL\r\n";
  struct Case {
    const char* name;
    std::string script;
    std::string input;
    int with, without;
  } cases[] = {
      {"end of the sections", ask + "[CONFIRM]:NEXT\r\n", "Y\n", 0, 0},
      {"the separator", ask + "[CONFIRM]:NEXT\r\n[FATALERROR]:FAIL\r\n", "Y\n", 0, 0},
      {"a quit", ask + "[CONFIRM]:NEXT\r\n", "N\n", 0, 0},
      {"a [FATALERROR] section", ask + "[CONFIRM]:NEXT\r\n[FATALERROR]:FAIL\r\n\"x\r\n", "F\n", 1,
       0},
      {"sections after it", ask + "[CONFIRM]:NEXT\r\n[FATALERROR]:FAIL\r\n[QUESTIONS]\r\n", "F\n",
       1, 0},
      {"back to the normal flow",
       "[QUESTIONS]:START\r\n?Go Y\r\nF: G FAIL\r\n[FATALERROR]:FAIL\r\n[CONFIRM]\r\n?Again Y\r\n"
       "Y: G START\r\n",
       "F\nY\nN\n", 0, 0},
      {"a missing label", ask + "[CONFIRM]:ELSEWHERE\r\n", "Y\n", 2, 0},
      {"the end of the input", ask, "", 2, 0},
      {"an error box", "[QUESTIONS]\r\n?Go Y\r\nY:G X\r\n", "Y\n", 2, 0},
      {"a step's error line", "[DOS]\r\nMD C:\\\\FILE\\\\SUB\r\n", "", 2, 0},
      {"the memory screen",
       "[QUESTIONS]\r\n" +
           [] {
             std::string many;
             for (int i = 0; i < 2001; ++i) many += "\"x\r\n";
             return many;
           }(),
       "", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.Write("install.inf", c.script);
    EXPECT_EQ(Installer(s, {"--exit-code"}, c.input).exit_code, c.with);
    EXPECT_EQ(Installer(s, {}, c.input).exit_code, c.without);
  }
  fs::remove(s.Path("install.inf"));
  EXPECT_EQ(Installer(s, {"--exit-code"}).exit_code, 255);
}
