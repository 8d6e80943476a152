#include <gtest/gtest.h>

#include "installer/check/check_test_support.h"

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
       "6:warning:unreachable-fatal"},
  });
}
