/*
 * Checks the log's encoding, flushing and line prefixes, that the first failure is kept, and how
 * texts are quoted, using a RunState filled in by hand instead of a loaded script.
 */
#include "installer/engine/run_log.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch.h"

TEST(RunLog, LinesAreUtf8AndOnDiskAtOnce) {
  Scratch s;
  RunState run;
  std::string error;
  ASSERT_TRUE(OpenRunLog(run, s.Path("run.log"), error)) << error;
  LogLine(run, "directory \"C:\\CAF\x82\" \xDA\xC4\xBF");
  // Read while the log is still open: every line is flushed.
  EXPECT_EQ(ReadFile(s.Path("run.log")),
            "directory \"C:\\CAF\xC3\xA9\" \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n");
  Script script;
  script.lines = {"x", "y"};
  run.script = &script;
  script.file_lines = {3, 9};
  run.line = 1;
  LogAt(run, "key Y pressed");
  run.line = -1;
  LogAt(run, "no line");
  CloseRunLog(run);
  const std::string all = ReadFile(s.Path("run.log"));
  EXPECT_EQ(all.substr(all.find('\n') + 1), "line 9: key Y pressed\nno line\n");
}

TEST(RunLog, WithoutALogNothingIsWritten) {
  RunState run;
  LogLine(run, "nothing");  // no file: must not crash
  std::string error;
  EXPECT_FALSE(OpenRunLog(run, "/no/such/folder/run.log", error));
  EXPECT_NE(error.find("'/no/such/folder/run.log'"), std::string::npos) << error;
  EXPECT_EQ(run.log, nullptr);
}

TEST(RunLog, TheFirstFailureIsTheOneThatEndedTheRun) {
  RunState run;
  Script script;
  script.lines = {"a", "b"};
  run.script = &script;
  script.file_lines = {4, 7};
  run.line = 1;
  NoteFailure(run, "\n\nError in function MakeDir!!\n");
  // Moves to another line before the second failure, so that a wrong overwrite would show in the
  // line number (4 instead of 7) as well as in the text.
  run.line = 0;
  NoteFailure(run, "later");
  EXPECT_EQ(run.failure, "Error in function MakeDir!!");
  EXPECT_EQ(run.failure_line, 7);
}

TEST(RunLog, QuotedKeepsAnEventOnOneLine) { EXPECT_EQ(Quoted("a\nb\tc\rd"), "\"a\\Nb\\Tc\\Rd\""); }
