#include <gtest/gtest.h>

#include "installer/check/check_test_support.h"
#include "installer/check/rules.h"

TEST(CheckFlow, GoTosAndTheirLabels) {
  ExpectCodes({
      {"[QUESTIONS]\n?Key Y\nY: G next\n[CONFIRM]:NEXT\n", ""},
      {"[QUESTIONS]\n?Key Y\nY: G NOWHERE\n", "3:error:missing-label"},
      // A trailing space empties the label: the first section without one.
      {"[QUESTIONS]\n?Key Y\nY: G NEXT \n[QUESTIONS]:NEXT\n", "3:error:empty-label"},
      {"[QUESTIONS]:A\n?Key Y\nY: G\n", "3:error:empty-label"},
      {"[QUESTIONS]\n?Key Y\nY: G SPACE\n[CONFIRM]:SPACE \n",
       "3:error:missing-label 4:warning:label-space"},
      {"[DOS]:RUN\nONERROR: G FAIL \nCOPY X Y\n[FATALERROR]:FAIL\n",
       "2:error:empty-label 4:warning:unreachable-fatal"},
      // A label from a variable is known only when the run asks it; one
      // never asked expands to nothing.
      {"[QUESTIONS]\n%L: x\nFAIL\n[DOS]\nONERROR: G &L\n", ""},
      {"[DOS]\nONERROR: G FA&IL\n[FATALERROR]:FAL\n", "2:warning:unset-variable"},
  });
}

TEST(CheckFlow, MissingLabelSaysWhichHeaderWasMeant) {
  std::vector<Diagnostic> d = Diagnose("[QUESTIONS]\n?Key Y\nY: G SPACE\n[CONFIRM] SPACE\n");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NE(d[0].text.find("no section has the label 'SPACE'"), std::string::npos);
  EXPECT_NE(d[0].text.find("the header at line 4, '[CONFIRM] SPACE', has no colon, so no label: "
                           "write '[CONFIRM]:SPACE'"),
            std::string::npos)
      << d[0].text;
  std::vector<Diagnostic> e = Diagnose("[QUESTIONS]\n?Key Y\nY: G NEXT \n[QUESTIONS]:NEXT\n");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_NE(e[0].text.find("it goes to the section at line 1, the first without a label"),
            std::string::npos)
      << e[0].text;
}

TEST(CheckFlow, FatalErrorSectionsNothingReaches) {
  ExpectCodes({
      {"[QUESTIONS]\n?Key Y\nN: G FAIL\n[FATALERROR]:FAIL\n\"no\\N\n", ""},
      {"[QUESTIONS]\n\"x\n[FATALERROR]:FAIL\n", "3:warning:unreachable-fatal"},
      {"[QUESTIONS]\n\"x\n[FATALERROR]\n", "3:warning:unreachable-fatal"},
      {"[DOS]\nONERROR: G FAIL\n[FATALERROR]:FAIL\n", ""},
  });
}

TEST(CheckFlow, LoopsThroughWhichNoQuestionIsAsked) {
  ExpectCodes({
      // A check that goes back to itself spins for as long as it answers N.
      {"[QUESTIONS]\n?Go Y\n[CONFIRM]:WAIT\n& C:\\\\FLAG\nN: G WAIT\n", "5:error:endless-loop"},
      // Two sections that go to each other once the last key is Y.
      {"[QUESTIONS]\n?Go Y\n[QUESTIONS]:A\nY: G B\n[QUESTIONS]:B\nY: G A\n",
       "4:error:endless-loop"},
      // A loop that asks a key each time ends with the input.
      {"[QUESTIONS]:MENU\n?Again Y\nY: G MENU\n", ""},
      {"[QUESTIONS]:MENU\n\"x\n[CONFIRM]\n?Again N\nY: G MENU\n", ""},
      // The ONERROR branch runs again each time the section arms it.
      {"[DOS]:RETRY\nONERROR: G RETRY\nCOPY A:\\\\X C:\\\\\n", "2:error:endless-loop"},
      // Falling through never loops; a loop nothing reaches is not run.
      {"[QUESTIONS]\n?Go Y\nY: Q\n[DOS]\nECHO\n[FATALERROR]:X\n[QUESTIONS]:L\nY: G L\n",
       "6:warning:unreachable-fatal 7:warning:unreachable-section"},
      // A [CONFIRM] section ends at its go-to: a key wait after it is not
      // reached.
      {"[QUESTIONS]\n?Go Y\n[CONFIRM]:C\nY: G C\n?Again N\n", "4:error:endless-loop"},
      {"[QUESTIONS]\n?Go Y\n[CONFIRM]:C\n?Again N\nY: G C\n", ""},
      // Lines that go somewhere as the runner reads them: 'NOPG X' goes to
      // the empty label, the quote of an ONERROR line is dropped first.
      {"[QUESTIONS]:START\n?Go N\n[CONFIRM]\nNOPG X\n",
       "4:error:not-a-line-kind 4:error:endless-loop"},
      {"[QUESTIONS]\n?Go N\n[CONFIRM]\nNOPG X\n", "4:error:not-a-line-kind"},
      {"[DOS]\nONERROR: GCy \"\nCOPY A:\\\\X C:\\\\\n", "2:error:empty-label 2:error:endless-loop"},
  });
}

TEST(CheckFlow, MissingLabelSaysWhichLabelWasMeant) {
  struct Case {
    std::string script, hint;
  } cases[] = {
      {"[QUESTIONS]\n?Key Y\nY: G CANCLE\n[QUESTIONS]:CANCEL\n", "; did you mean 'CANCEL'?"},
      {"[QUESTIONS]\n?Key Y\nY: G CANCL\n[QUESTIONS]:Cancel\n", "; did you mean 'Cancel'?"},
      {"[QUESTIONS]\n?Key Y\nY: G CANCELL\n[QUESTIONS]:CANCEL\n", "; did you mean 'CANCEL'?"},
      {"[QUESTIONS]\n?Key Y\nY: G CNCEL\n[QUESTIONS]:CANCEL\n", "; did you mean 'CANCEL'?"},
      // Three edits, or two in a short label, are too far.
      {"[QUESTIONS]\n?Key Y\nY: G CNCLXX\n[QUESTIONS]:CANCEL\n",
       "; end the header of the section to go to with ':CNCLXX'"},
      {"[QUESTIONS]\n?Key Y\nY: G ENX\n[QUESTIONS]:END\n", "; did you mean 'END'?"},
      {"[QUESTIONS]\n?Key Y\nY: G EXX\n[QUESTIONS]:END\n",
       "; end the header of the section to go to with ':EXX'"},
      // The label shown as the screen shows it, in UTF-8.
      {"[QUESTIONS]\n?Key Y\nY: G CAF\x82\n",
       "; end the header of the section to go to with ':CAF\xC3\xA9'"},
      {"[QUESTIONS]\n?Key Y\nY: G CAF\x82X\n[QUESTIONS]:CAF\x82\n",
       "; did you mean 'CAF\xC3\xA9'?"},
  };
  for (const Case& c : cases) {
    std::vector<Diagnostic> d = Diagnose(c.script);
    ASSERT_FALSE(d.empty()) << c.script;
    EXPECT_EQ(d[0].code, "missing-label") << c.script;
    const std::string& text = d[0].text;
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), c.hint.size())), c.hint) << text;
  }
}

// A label sought again, in any case, gets the same hint (go-tos name
// their labels upper-cased).
TEST(CheckFlow, MissingLabelSoughtAgainIsAnsweredAlike) {
  std::vector<Diagnostic> d = Diagnose(
      "[QUESTIONS]\n?Key Y\nY: G cnclxx\nN: G CNCLXX\nX: G Cancl\nZ: G CANCL\n"
      "[QUESTIONS]:CANCEL\n");
  ASSERT_EQ(d.size(), 4u);
  const std::string end = "; end the header of the section to go to with ':CNCLXX'";
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_GE(d[i].text.size(), end.size());
    EXPECT_EQ(d[i].text.substr(d[i].text.size() - end.size()), end) << i;
  }
  for (std::size_t i = 2; i < 4; ++i) {
    EXPECT_NE(d[i].text.find("; did you mean 'CANCEL'?"), std::string::npos) << d[i].text;
  }
}

// A loop through as many sections as the format holds, none asking
// anything: found and reported once, at the go-to that closes it, with
// every section in it.
TEST(CheckFlow, LoopThroughEverySection) {
  std::string script = "[QUESTIONS]\n?Go Y\n[CONFIRM]:FIRST\n";
  const int sections = kMaxSections - 2;
  for (int k = 0; k < sections - 2; ++k) script += "[CONFIRM]\n";
  script += "[CONFIRM]:LAST\nY: G FIRST\n";
  std::vector<Diagnostic> d = Diagnose(script);
  ASSERT_EQ(d.size(), 1u) << Codes(d);
  EXPECT_EQ(d[0].code, "endless-loop");
  EXPECT_EQ(d[0].line, sections + 3);
  EXPECT_NE(d[0].text.find("sections at line 3, 4, 5, "), std::string::npos);
  EXPECT_NE(d[0].text.find(", " + std::to_string(sections + 1) + ", " +
                           std::to_string(sections + 2) + ", in which"),
            std::string::npos);
}

TEST(CheckFlow, SectionsNothingReachesAndSectionsAfterAFatalErrorSection) {
  ExpectCodes({
      // The cancel branch runs the [DOS] section after the [FATALERROR]
      // one's text; the normal flow never does.
      {"[QUESTIONS]\n?Go Y\nN: G CANCEL\n[DOS]\nECHO\n[FATALERROR]:CANCEL\n\"Bye\\N\n[DOS]\nMD "
       "C:\\\\Q\n",
       "8:warning:after-fatal"},
      {"[QUESTIONS]\n?Go Y\n[FATALERROR]:CANCEL\n\"Bye\\N\n[DOS]\nMD C:\\\\Q\n",
       "3:warning:unreachable-fatal 5:warning:unreachable-section"},
      // A section that a go-to names after a [FATALERROR] section nothing
      // reaches is one the script means to run.
      {"[QUESTIONS]\n?Go Y\nY: G MORE\n[FATALERROR]:F\n[QUESTIONS]:MORE\n?Again Y\nN: G F\n",
       "5:warning:after-fatal"},
      {"[QUESTIONS]\n?Go Y\nY: G MORE\n[FATALERROR]:F\n[QUESTIONS]:MORE\n",
       "4:warning:unreachable-fatal"},
      // After a section of unknown kind the run has stopped.
      {"[QUESTIONS]\n?Go Y\n]][DOS]\n[DOS]\nECHO\n",
       "3:error:unknown-kind 4:warning:unreachable-section"},
      // Go-tos from sections that never run reach nothing.
      {"[QUESTIONS]\n?Go Y\nY: Q\n[FATALERROR]:F\n[QUESTIONS]:L\nY: G F\n",
       "4:warning:unreachable-section 5:warning:unreachable-section"},
  });
}

TEST(CheckFlow, EditDistanceWithinItsLimit) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t limit, want;
  } cases[] = {
      {"CANCEL", "CANCEL", 2, 0},  {"CANCLE", "CANCEL", 2, 1}, {"CNCEL", "CANCEL", 2, 1},
      {"CANCELL", "CANCEL", 2, 1}, {"CNCLX", "CANCEL", 2, 3},  {"", "AB", 2, 2},
      {"", "ABC", 2, 3},           {"ABCD", "BADC", 2, 2},     {"QUESTONS", "QUESTIONS", 1, 1},
      {"X", "QUESTIONS", 2, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditDistance(c.a, c.b, c.limit), c.want) << c.a << " " << c.b;
  }
}
