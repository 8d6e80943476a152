/*
 * Feeds argument lists, without a program name, to ParseCommandLine and compares the fields it
 * fills, with refusals held to their exact wording. Accepted and refused lists are walked as
 * tables, one row per command line. LogConflict is given the parsed result, since it works from
 * the log and script fields. Its test alone writes a file, under a Scratch directory, and ends by
 * reading it back.
 */
#include "installer/command_line.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/testing/scratch.h"

TEST(CommandLine, NoArgumentsRunsAsAlways) {
  CommandLine cl = ParseCommandLine({});
  EXPECT_EQ(cl.error, "");
  EXPECT_FALSE(cl.help || cl.version || cl.check || cl.exit_code);
  EXPECT_EQ(cl.log, "");
  EXPECT_EQ(cl.script, "");
}

TEST(CommandLine, AcceptsTheOptionsAndOneScript) {
  // The word after --log is its file name even when it looks like an option, so `--log --check`
  // leaves check false. After `--` a leading dash belongs to the script's name, and a lone `-` is
  // a script too. A repeated --help is no error, unlike a repeated --log.
  struct Case {
    std::vector<std::string> args;
    bool help, version, check, exit_code;
    const char* log;
    const char* script;
  } cases[] = {
      {{"--help"}, true, false, false, false, "", ""},
      {{"--version"}, false, true, false, false, "", ""},
      {{"--check"}, false, false, true, false, "", ""},
      {{"--check", "disk/install.inf"}, false, false, true, false, "", "disk/install.inf"},
      {{"--log", "run.log", "--exit-code", "x.inf"}, false, false, false, true, "run.log", "x.inf"},
      {{"--log=run.log"}, false, false, false, false, "run.log", ""},
      {{"--exit-code"}, false, false, false, true, "", ""},
      {{"--", "-odd-name.inf"}, false, false, false, false, "", "-odd-name.inf"},
      {{"-"}, false, false, false, false, "", "-"},
      {{"--log", "--check"}, false, false, false, false, "--check", ""},  // a file so named
      {{"--help", "--help"}, true, false, false, false, "", ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    CommandLine cl = ParseCommandLine(c.args);
    EXPECT_EQ(cl.error, "");
    EXPECT_EQ(cl.help, c.help);
    EXPECT_EQ(cl.version, c.version);
    EXPECT_EQ(cl.check, c.check);
    EXPECT_EQ(cl.exit_code, c.exit_code);
    EXPECT_EQ(cl.log, c.log);
    EXPECT_EQ(cl.script, c.script);
  }
}

TEST(CommandLine, RefusesWhatItWouldOtherwiseIgnore) {
  // Just the error is compared, so the other fields of a refused line are left open. `--help
  // --nonsense` shows that --help does not end the reading, and `--log=` counts as having no name.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"-h"}, "unknown option '-h'"},
      {{"--helps"}, "unknown option '--helps'"},
      {{"--check", "--bogus", "x.inf"}, "unknown option '--bogus'"},
      {{"a.inf", "b.inf"}, "a second script 'b.inf' (only one may be given)"},
      {{"--log"}, "--log needs a file name"},
      {{"--log="}, "--log needs a file name"},
      {{"--log", "a", "--log", "b"}, "--log is given twice"},
      {{""}, "an empty argument names no script"},
      {{"--check", "--exit-code"}, "--exit-code does not go with --check (which runs nothing)"},
      {{"--check", "--log", "x"}, "--log does not go with --check (which runs nothing)"},
      {{"--help", "--nonsense"}, "unknown option '--nonsense'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = Usage();
  for (const char* option : {"--check", "--log FILE", "--exit-code", "--help", "--version",
                             "SCRIPT", "DOS_DRIVES", "COMSPEC"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.back(), '\n');
}

TEST(CommandLine, TheLogMayNotOverwriteTheScript) {
  Scratch s;
  s.Write("disk/setup.inf", "[QUESTIONS]\n");
  // The two spellings differ as strings but lead to one file, so comparing the text alone would
  // miss the conflict.
  CommandLine cl =
      ParseCommandLine({"--log", s.Path("disk/../disk/setup.inf"), s.Path("disk/setup.inf")});
  EXPECT_EQ(LogConflict(cl),
            "the log '" + s.Path("disk/../disk/setup.inf") + "' would overwrite the script");
  // With no SCRIPT the name install.inf is protected, here in another case.
  EXPECT_EQ(LogConflict(ParseCommandLine({"--log", "INSTALL.INF"})),
            "the log 'INSTALL.INF' would overwrite the script");
  EXPECT_EQ(LogConflict(ParseCommandLine({"--log", s.Path("run.log"), s.Path("disk/setup.inf")})),
            "");
  EXPECT_EQ(LogConflict(ParseCommandLine({"--log", "run.log"})), "");
  EXPECT_EQ(LogConflict(ParseCommandLine({})), "");
  // The script is left as it was.
  std::ifstream in(s.Path("disk/setup.inf"));
  // Opening the log for writing would have emptied the file, so its first line shows that the
  // checks did not open it.
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "[QUESTIONS]");
}
