/*
 * Runs small scripts from start to end and compares the console output byte for byte, so a missing
 * line end or an extra screen clear fails a test. The boxes, the section flow, the program's
 * directory and a missing script are covered in turn. Most runs go through RunScript with the
 * script and the typed input as text; the missing-script test calls RunInstaller directly and
 * redirects the console itself.
 */
#include "installer/runner.h"

#include <gtest/gtest.h>

#include "installer/engine/messages.h"
#include "installer/testing/script_harness.h"
#include "platform/console.h"
#include "platform/console_redirect.h"

namespace {

// The bars are as long as the text, so the spaces inside a message count towards the frame's
// width.
std::string Box(const std::string& text) {
  return "\t\t\xDA" + std::string(text.size(), '\xC4') + "\xBF\n\t\t\xB3" + text +
         "\xB3\n\t\t\xC0" + std::string(text.size(), '\xC4') + "\xD9\n";
}

// The first line feed ends a display line left open, such as "q" in the unknown-kind case; the
// second leaves a blank line.
const std::string kUnknownKind =
    "\n\n" + Box("  We have a serious problem in the main case of Keys  ");
const std::string kFatalLine =
    "\n\n" + Box("  We have a serious problem in the fatal error case.   ");

}  // namespace

TEST(Boxes, FramesAreExact) {
  // The literal is split before "ab" because a hex escape takes in all hex digits that follow, and
  // a and b are hex digits.
  EXPECT_EQ(ErrorBox({"ab"}),
            "\t\t\xDA\xC4\xC4\xBF\n\t\t\xB3"
            "ab\xB3\n\t\t\xC0\xC4\xC4\xD9\n");
  Scratch s;
  ::RunState run;
  // With no allocations left the run must show the memory screen in place of the section's "x",
  // and still exit with 0.
  run.limits.allocations_left = 0;
  ScriptResult r = RunScript(s, "[QUESTIONS]\n\"x\n", "", &run);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output,
            "\f\n\n\n\n\n\n"
            "\t\t\xDA" +
                std::string(37, '\xC4') +
                "\xBF\n"
                "\t\t\xB3  I've received a memory error, your \xB3\n"
                "\t\t\xB3  PC may not have enough memory to   \xB3\n"
                "\t\t\xB3  perform the install.               \xB3\n"
                "\t\t\xC0" +
                std::string(37, '\xC4') + "\xD9\n");
  EXPECT_EQ(run.script, nullptr);  // the stop path released what was loaded
}

// Each \f in an expected output is one screen clear, made on entering a Q or C section but not an
// F section. In the FAIL case the empty input line takes the default Y, the go-to reaches the
// fatal section, "failed" appears without a clear, [CONFIRM] then clears and shows "after", and
// the separator before NEXT ends the run.
TEST(Runner, Flows) {
  struct Case {
    const char* name;
    const char* script;
    const char* input;
    std::string output;
  } cases[] = {
      {"no headers: only the stop path", "\"never shown\n", "", ""},
      {"first header fatal: nothing runs", "[FATALERROR]:F\n\"no\n[QUESTIONS]\n\"no\n", "", ""},
      {"empty Q and C sections still clear, F shows nothing",
       "[QUESTIONS]\n[CONFIRM]\n[FATALERROR]\n", "", "\f\f"},
      {"the normal flow stops at the separator",
       "[QUESTIONS]\n\"one\\N\n[CONFIRM]\n\"two\\N\n[FATALERROR]:F\n\"three\\N\n", "",
       "\fone\n\ftwo\n"},
      {"display lines in order, comments passed over, no line end added",
       "[QUESTIONS]\n\"a\n;\"hidden\n\"b\\N\n", "", "\fab\n"},
      {"a go-to to a fatal section runs it without clearing, then the sections behind it",
       "[QUESTIONS]\n?k Y\nY: G FAIL\n[FATALERROR]:FAIL\n\"failed\\N\n[CONFIRM]\n\"after\\N\n"
       "[FATALERROR]:NEXT\n\"not reached\n",
       "\n", "\ffailed\n\fafter\n"},
      {"Q walks its remaining lines after a go-to",
       "[QUESTIONS]\n?k Y\nY: G END\n\"still shown\\N\n[QUESTIONS]:END\n\"end\\N\n", "\n",
       "\fstill shown\n\fend\n"},
      {"C ends at once after a go-to",
       "[CONFIRM]\n?k Y\nY: G END\n\"not shown\\N\n[QUESTIONS]:END\n\"end\\N\n", "\n", "\f\fend\n"},
      {"in Q the last go-to counts",
       "[QUESTIONS]\n?k Y\nY: G ONE\nY: G TWO\n[QUESTIONS]:ONE\n\"one\n[QUESTIONS]:TWO\n\"two\n",
       "\n", "\f\ftwo"},
      {"an indented display line is an answer line in Q and C",
       "[QUESTIONS]\n \"hidden\n[CONFIRM]\n \"hidden\n", "", "\f\f"},
      {"an indented display line is a fatal line in F",
       "[QUESTIONS]\n?k Y\nY: G F\n[FATALERROR]:F\n\"shown\n \"text\n\"not shown\n", "\n",
       "\fshown" + kFatalLine},
      {"any other line of F is a fatal line", "[QUESTIONS]\n?k Y\nY: G F\n[FATALERROR]:F\n?wait\n",
       "\n", "\f" + kFatalLine},
      {"lower-case headers dispatch like upper-case ones", "[questions]\n\"q\n[confirm]\n\"c\n", "",
       "\fq\fc"},
      {"an unknown kind stops with its box", "[QUESTIONS]\n\"q\n]][DOS]\n\"x\n[QUESTIONS]\n\"no\n",
       "", "\fq" + kUnknownKind},
      {"a go-to to the running section runs it again from its first line",
       "[QUESTIONS]:AGAIN\n\"ask\n?k N\nY: G AGAIN\nN: G DONE\n[QUESTIONS]:DONE\n\"done\n",
       "y\nn\n", "\fask\fask\fdone"},
      {"a go-to to section 0", "[QUESTIONS]:first\n\"first\n?k N\nY: G FIRST\n", "y\nn\n",
       "\ffirst\ffirst"},
      {"the register is kept across sections and go-tos",
       "[QUESTIONS]\n?k N\n[QUESTIONS]\n\"second\n[CONFIRM]\nY: G THIRD\nN: Q\n"
       "[QUESTIONS]:THIRD\n\"third\n",
       "y\n", "\f\fsecond\f\fthird"},
      {"quit ends the run silently", "[QUESTIONS]\n?k Y\nY: Q\n\"no\n[QUESTIONS]\n\"no\n", "\n",
       "\f"},
      {"a missing label stops with its message",
       "[CONFIRM]\n?k Y\nY: G NOWHERE\n[QUESTIONS]\n\"no\n", "\n",
       "\fNo match label, ERROR in the spect file.\n"},
      {"the end of input stops a key wait", "[QUESTIONS]\n\"a\n?k Y\n\"no\n", "",
       "\faERROR: END OF INPUT\n"},
  };
  for (const Case& c : cases) {
    Scratch s;
    ScriptResult r = RunScript(s, c.script, c.input);
    // Quits, missing labels and unknown kinds exit with 0 as well, so only the output tells these
    // endings apart.
    EXPECT_EQ(r.exit_code, 0) << c.name;
    EXPECT_EQ(r.output, c.output) << c.name;
  }
}

// The last backslash is kept so that a file name can be appended: in the second path it is at
// index 8 and nine characters remain. Forward slashes do not count, so the third path comes back
// whole.
TEST(Runner, ProgramDirectory) {
  EXPECT_EQ(ProgramDirectory("A:\\INSTALL.EXE"), "A:\\");
  EXPECT_EQ(ProgramDirectory("C:\\SETUP\\INSTALL.EXE"), "C:\\SETUP\\");
  EXPECT_EQ(ProgramDirectory("/usr/local/bin/installer"), "/usr/local/bin/installer");
}

TEST(Runner, MissingScriptEndsWith255AndNoStopPath) {
  Scratch s;
  UseDrives("C=" + s.root, s.root);
  std::string out, in;
  // The redirect holds pointers to these two locals, so it has to be undone before they go out of
  // scope.
  ConsoleRedirect(&out, &in);
  ::RunState run;
  // EXPECT_EQ carries on after a mismatch, so the console is restored even when this check fails.
  EXPECT_EQ(RunInstaller(run, "C:\\INSTALL.EXE"), ExitCode::kNotRun);
  ConsoleRedirect(nullptr, nullptr);
  EXPECT_EQ(out, "ERROR: INSTALL.INF NOT FOUND\n");
}
