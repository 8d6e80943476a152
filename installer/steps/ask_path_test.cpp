/*
 * Checks directory questions at three levels: the path normaliser by itself, one question run
 * against a hand-built run state, and whole scripts walked from start to end. A question test sets
 * up the drive map, a script holding the question and its default line, and a captured console, in
 * that order, before it asks. It then compares the text written, the input left over and the
 * variable's value. The console and the drive map are set through global calls, so the helper
 * objects must stay alive while a question runs.
 */
#include "installer/steps/ask_path.h"

#include <gtest/gtest.h>

#include <utility>

#include "installer/engine/expand.h"
#include "installer/testing/script_harness.h"
#include "platform/console.h"
#include "platform/console_redirect.h"

namespace {

// The console captured for one test: what is written, and the typed lines.
struct Console {
  std::string out;
  // Reading takes characters off this string, so what is left after a question shows how much
  // input it used.
  std::string in;
  // The redirection holds the addresses of this object's own members, so a Console must stay where
  // it was built. Building a second one takes the redirection over from the first.
  explicit Console(std::string input) : in(std::move(input)) { ConsoleRedirect(&out, &in); }
  ~Console() { ConsoleRedirect(nullptr, nullptr); }
};

// D: is the current drive, so that answers without a drive show it.
struct DriveD {
  Scratch scratch;
  // The scratch member is built before this body runs, so its root is already known when the map
  // is made.
  DriveD() { UseDrives("D=" + scratch.root, scratch.root); }
};

// ChkPath changes its argument, so it works on a copy and the table entry stays intact for the
// failure message.
std::string Normalised(const std::string& typed) {
  std::string v = typed;
  ChkPath(v);
  return v;
}

// The marker text keeps an unset variable apart from one holding an empty string, a difference the
// tests on empty defaults rely on.
std::string Value(const ::RunState& run, unsigned char name) {
  const std::string* v = VarValue(run, name);
  return v ? *v : "<unset>";
}

// ASSERT_NE returns from this helper only; the calling test records the failure and goes on.
void Set(::RunState& run, unsigned char name, const std::string& value) {
  std::string* v = NewVar(run, name);
  ASSERT_NE(v, nullptr);
  *v = value;
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace

// Each piece is cut at its first dot to eight characters before it and three after. So
// "longfilename.text" becomes LONGFILE.TEX, while "a.b.c" stays whole because "b.c" is just three
// characters.
TEST(ChkPath, WorkedExamples) {
  DriveD d;
  struct Case {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"e", "E:"},
      {"e:\\", "E:"},
      {"apps", "D:\\APPS"},
      {"\\apps\\draw", "D:\\APPS\\DRAW"},
      {"e:apps", "E:\\APPS"},
      {"e:\\apps\\", "E:\\APPS"},
      {"d:\\a.b.c\\longfilename.text", "D:\\A.B.C\\LONGFILE.TEX"},
      {"e:\\abc.defgh\\x.profile", "E:\\ABC.DEF\\X.PRO"},
      {"x\\abc", "X:\\ABC"},
      {"a:b:c", "A:\\B:C"},
      {"e:\\my dir\\x y.txt", "E:\\MY DIR\\X Y.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(Normalised(c.typed), c.stored) << c.typed;
}

TEST(ChkPath, EdgeCases) {
  DriveD d;
  struct Case {
    const char* why;
    std::string typed;
    // Strings rather than literals, because the last row is built at run time: 222 typed
    // characters shrink to 182 as each ten-letter name loses two.
    std::string stored;
  } cases[] = {
      {"leading double backslash keeps a long first name whole, without a drive",
       "\\\\server\\share", "\\SERVER\\SHARE"},
      {"leading double backslash: a short first name becomes a drive", "\\\\ab\\x", "A:\\X"},
      {"forward slashes are ordinary characters", "e:/x/y", "E:\\/X/Y"},
      {"a leading dot: empty name part, three characters after it", "e:\\.profile", "E:\\.PRO"},
      {"a trailing dot stays", "e:\\abc.", "E:\\ABC."},
      {"a lone backslash becomes empty", "\\", ""},
      {"only separators give nothing", "\\\\\\", ""},
      {"a colon after the first piece belongs to the name", "e::x", "E:\\:X"},
      {"a colon later in the path too", "c:\\a:b\\c", "C:\\A:B\\C"},
      {"runs of separators count as one", "e:\\\\a\\\\\\b", "E:\\A\\B"},
      {"only a to z are folded", "e:\\\xe4x_1", "E:\\\xe4X_1"},
      {"no drive and no backslash: the root of the current drive", "apps\\draw", "D:\\APPS\\DRAW"},
      {"two letters without a colon are a name", "ab", "D:\\AB"},
      {"a long first name after a drive-less colon is kept whole", ":\\longfirstname\\x",
       "\\LONGFIRSTNAME\\X"},
      {"an answer past 77 characters is normalised whole", "c:" + Repeat("\\abcdefghij", 20),
       "C:" + Repeat("\\ABCDEFGH", 20)},
  };
  for (const Case& c : cases) EXPECT_EQ(Normalised(c.typed), c.stored) << c.why;
}

TEST(AskPath, TypedAnswerIsNormalisedAndNotEchoed) {
  DriveD d;
  ::RunState run;
  Script script;
  // Script text doubles a backslash to mean one, and expansion undoes it. The typed answer below
  // has single backslashes, since typed text is not expanded.
  script.lines = {"%A: Where to? ", "C:\\\\DEFAULT"};
  run.script = &script;
  Console con("apps\\drawing.files\n");
  EXPECT_EQ(AskPath(run, 0), AskResult::kAnswered);
  EXPECT_EQ(Value(run, 'A'), "D:\\APPS\\DRAWING.FIL");
  EXPECT_EQ(con.out, "Where to? ");  // the typed text is not shown again
  EXPECT_EQ(con.in, "");
}

// A default goes through expansion, echo, the cut at a line feed and upper-casing, but not through
// ChkPath. That is why a trailing backslash survives and no drive is put in front.
TEST(AskPath, Defaults) {
  DriveD d;
  struct Case {
    const char* why;
    const char* default_line;
    const char* echoed;
    const char* stored;
  } cases[] = {
      {"expanded and upper-cased, not normalised", "c:\\\\Apps\\\\", "c:\\Apps\\", "C:\\APPS\\"},
      {"no drive is added", "apps", "apps", "APPS"},
      {"echoed with its line feed, stored without", "c:\\\\x\\N", "c:\\x\n", "C:\\X"},
      {"cut at the first line feed after other text; leading ones stay", "\\N\\Nab\\Ncd",
       "\n\nab\ncd", "\n\nAB"},
      {"double quotes are dropped", "\"c:\\\\my dir\"", "c:\\my dir", "C:\\MY DIR"},
      {"a reference to the variable asked gives nothing", "[&A]", "[]", "[]"},
      {"a reference to another variable gives its value", "&B\\\\x", "E:\\OLD\\x", "E:\\OLD\\X"},
  };
  for (const Case& c : cases) {
    ::RunState run;
    // The earlier value makes the self-reference row meaningful: the old value is released before
    // the default is expanded, so "[&A]" yields "[]" and not "[previous]".
    Set(run, 'A', "previous");
    Set(run, 'B', "E:\\OLD");
    Script script;
    script.lines = {"%A: Dir? ", c.default_line};
    run.script = &script;
    // A bare line feed is an empty answer, which selects the default; an empty input string would
    // be the end of input instead.
    Console con("\n");
    EXPECT_EQ(AskPath(run, 0), AskResult::kAnswered) << c.why;
    EXPECT_EQ(con.out, std::string("Dir? ") + c.echoed) << c.why;
    EXPECT_EQ(Value(run, 'A'), c.stored) << c.why;
  }
}

TEST(AskPath, Prompts) {
  DriveD d;
  struct Case {
    const char* why;
    const char* line;
    const char* shown;
  } cases[] = {
      {"the character after the colon is skipped, whatever it is", "%A:XWhere?", "Where?"},
      {"escapes and quotes", "%A: \"Dir:\\T\"  ", "Dir:\t  "},
      {"the prompt starts at the first colon", "%A: a:b", "a:b"},
      {"a reference to the variable asked gives nothing", "%A: [&A]", "[]"},
      {"a reference to another variable", "%A: (&B) ", "(E:\\OLD) "},
      {"no colon: empty prompt", "%A where", ""},
      {"colon last: empty prompt", "%A:", ""},
      {"colon one before the end: empty prompt", "%A: ", ""},
  };
  for (const Case& c : cases) {
    ::RunState run;
    Set(run, 'A', "previous");
    Set(run, 'B', "E:\\OLD");
    Script script;
    script.lines = {c.line, "x"};
    run.script = &script;
    Console con("\n");
    EXPECT_EQ(AskPath(run, 0), AskResult::kAnswered) << c.why;
    // The final x is the echoed default. It follows the prompt directly, so blanks at the end of a
    // prompt are compared too.
    EXPECT_EQ(con.out, std::string(c.shown) + "x") << c.why;
    EXPECT_EQ(Value(run, 'A'), "X") << c.why;
  }
}

// Name and prompt are located independently. In "%%:%BC: x" the name is B, yet the prompt counts
// from the first colon, at index 2, and so starts at index 4 with "BC: x".
TEST(AskPath, VariableNames) {
  DriveD d;
  struct Case {
    const char* line;
    unsigned char name;
  } cases[] = {
      {"%a: x", 'A'},      // folded
      {"%%:%BC: x", 'B'},  // the first character that is not % or :
      {"%1: x", '1'},
      {"% : x", ' '},
  };
  for (const Case& c : cases) {
    ::RunState run;
    Script script;
    script.lines = {c.line, "dflt"};
    run.script = &script;
    Console con("\n");
    EXPECT_EQ(AskPath(run, 0), AskResult::kAnswered) << c.line;
    EXPECT_EQ(Value(run, c.name), "DFLT") << c.line;
  }
}

// Even without a variable to fill, the question must use up its input line, or the next question
// would read an answer meant for this one.
TEST(AskPath, LineWithoutNameStillAsksAndKeepsNothing) {
  DriveD d;
  ::RunState run;
  Script script;
  script.lines = {"%:", "dflt"};
  run.script = &script;
  Console con("e:\\x\n");
  EXPECT_EQ(AskPath(run, 0), AskResult::kAnswered);
  EXPECT_EQ(con.in, "");  // the typed line was taken
  for (const auto& slot : run.vars) EXPECT_EQ(slot, nullptr);
}

TEST(AskPath, LastLineOfScriptHasEmptyDefault) {
  DriveD d;
  ::RunState run;
  Script script;
  script.lines = {"%A: Dir? "};
  run.script = &script;
  Console con("\n");
  EXPECT_EQ(AskPath(run, 0), AskResult::kAnswered);
  // Set but empty: a missing default line still counts as an answer, and the slot is not left
  // null.
  EXPECT_EQ(Value(run, 'A'), "");
  EXPECT_EQ(con.out, "Dir? ");
}

TEST(AskPath, AskingTwiceKeepsTheSecondAndReleasesTheFirst) {
  DriveD d;
  ::RunState run;
  Script script;
  script.lines = {"%A: Dir? ", "x"};
  run.script = &script;
  Console con("e:\\one\nf:\\two\n");
  ASSERT_EQ(AskPath(run, 0), AskResult::kAnswered);
  EXPECT_EQ(Value(run, 'A'), "E:\\ONE");
  ASSERT_EQ(AskPath(run, 0), AskResult::kAnswered);
  EXPECT_EQ(Value(run, 'A'), "F:\\TWO");

  // With one buffer left the first question gets it; the second releases
  // that one before it fails, leaving the slot empty and the prompt unshown.
  ::RunState tight;
  Script tight_script;
  tight_script.lines = {"%A: Dir? ", "x"};
  tight.script = &tight_script;
  // Pins the order release, allocate, prompt, read. Allocating before the release would keep the
  // first answer, and prompting before the allocation would show "Dir? " twice.
  tight.limits.allocations_left = 1;
  Console again("e:\\one\nf:\\two\n");
  ASSERT_EQ(AskPath(tight, 0), AskResult::kAnswered);
  EXPECT_THROW(AskPath(tight, 0), std::bad_alloc);
  EXPECT_EQ(VarValue(tight, 'A'), nullptr);
  EXPECT_EQ(again.out, "Dir? ");
  EXPECT_EQ(again.in, "f:\\two\n");  // nothing was read for the failed question
}

TEST(AskPath, EndOfInputLeavesTheVariableUnset) {
  DriveD d;
  ::RunState run;
  // Gives the slot something to lose: the old value is gone even though no new answer arrives.
  Set(run, 'A', "C:\\EARLIER");
  Script script;
  script.lines = {"%A: Dir? ", "x"};
  run.script = &script;
  Console con("");
  EXPECT_EQ(AskPath(run, 0), AskResult::kInputEnded);
  EXPECT_EQ(con.out, "Dir? ERROR: END OF INPUT\n");
  EXPECT_EQ(VarValue(run, 'A'), nullptr);
}

TEST(AskPath, ValueHoldsAtMost255Characters) {
  DriveD d;
  // Typed: 254 characters that grow by three with the drive and the
  // backslash in front of the first name.
  std::string typed = "ab" + Repeat("\\c", 126);
  std::string whole = "D:\\AB" + Repeat("\\C", 126);
  EXPECT_EQ(Normalised(typed), whole);  // normalising itself keeps it whole

  ::RunState run;
  Script script;
  script.lines = {"%A: ", "x"};
  run.script = &script;
  Console con(typed + "\n");
  ASSERT_EQ(AskPath(run, 0), AskResult::kAnswered);
  // The cut comes after normalising: 257 characters become 255, which drops the last "\C".
  // Measured as typed, the 254 characters would have passed uncut.
  EXPECT_EQ(Value(run, 'A'), whole.substr(0, 255));

  // A default that expands past the limit is cut there too.
  ::RunState big;
  Set(big, 'B', std::string(200, 'b'));
  Script big_script;
  // Two references of 200 characters expand to 400, of which 255 are kept.
  big_script.lines = {"%A: ", "&B&B"};
  big.script = &big_script;
  Console again("\n");
  ASSERT_EQ(AskPath(big, 0), AskResult::kAnswered);
  EXPECT_EQ(Value(big, 'A'), std::string(255, 'B'));
}

// In these literals "\n" ends a script line, while "\\N" is the script's own line feed escape.
// Each section entered writes a form feed, so the go-to row shows three: the first pass, the
// repeat after "n", and the next section after "y".
TEST(AskPath, InScripts) {
  // The typed directories here all name their drive, so no current drive has to be arranged.
  Scratch s;
  struct Case {
    const char* why;
    const char* script;
    const char* input;
    const char* output;
  } cases[] = {
      {"the walk goes on after the default line; later lines use the value",
       "[QUESTIONS]\n\"Setup\\N\n%A: Dir? \nC:\\\\TAMBER\n\"[&A]\\N\n", "\n",
       "\fSetup\nDir? C:\\TAMBER[C:\\TAMBER]\n"},
      {"a typed answer replaces the default", "[QUESTIONS]\n%A: Dir? \nC:\\\\TAMBER\n\"[&A]\n",
       "e:apps\n", "\fDir? [E:\\APPS]"},
      {"the first line of the next section is the default and still runs there",
       "[QUESTIONS]\n%A: Dir? \n[QUESTIONS]\n\"c:\\\\apps\\N\n", "\n",
       "\fDir? c:\\apps\n\fc:\\apps\n"},
      {"input ends at a question: message and the stop path",
       "[QUESTIONS]\n%A: Dir? \nx\n\"not shown\n", "", "\fDir? ERROR: END OF INPUT\n"},
      {"a go-to back to the section asks again",
       "[QUESTIONS]:ASK\n%A: Dir? \nx\n?k Y\nN: G ASK\n[QUESTIONS]\n\"[&A]\n",
       "e:\\one\nn\ne:\\two\ny\n", "\fDir? \fDir? \f[E:\\TWO]"},
  };
  for (const Case& c : cases) {
    // Input that ends at a question also gives exit code 0; only the output tells that stop from a
    // full run.
    ScriptResult r = RunScript(s, c.script, c.input);
    EXPECT_EQ(r.exit_code, 0) << c.why;
    EXPECT_EQ(r.output, c.output) << c.why;
  }
}
