#include <gtest/gtest.h>

#include "installer/check/check_test_support.h"

TEST(CheckExpansions, EscapesTheExpansionDoesNotKnow) {
  ExpectCodes({
      // Doubled backslashes, \N, \T, \R and \& are escapes.
      {"[QUESTIONS]\n%A: Where? \nC:\\\\QUILL\n\"In &A\\\\BIN\\N\\T\\R\\&\n",
       "2:warning:pif-variables"},
      // A single backslash in a default, a copy, a display line, a check,
      // an INI line and an ADD line.
      {"[QUESTIONS]\n%D: Where? \nC:\\QUILL\n", "3:error:unknown-escape"},
      {"[DOS]\nCOPY A:\\QUILL.EXE C:\\\\\n", "2:error:unknown-escape"},
      {"[QUESTIONS]\n\"Installed in C:\\QUILL\\N\n", "2:error:unknown-escape"},
      {"[CONFIRM]\n& C:\\WIN.INI\n?Go Y\n", "2:error:unknown-escape"},
      {"[MERGE]\nC:\\WIN.INI\nvlq=x\\N\nADD:[Quill]\\Ndir=C:\\Q\\N\n",
       "2:error:unknown-escape 4:error:unknown-escape"},
      // An escaped quote and an escaped blank lose their character too.
      {"[QUESTIONS]\n\"Say \\\"yes\\\"\\N\n", "2:error:unknown-escape"},
      // A backslash that ends the text.
      {"[DOS]\nMD C:\\\\QUILL\\\n", "2:warning:unknown-escape"},
      // Answer lines, key waits, comments and ERASE lines are not expanded.
      {"[QUESTIONS]\n; C:\\Q\n?Key \\Q N\nN: Q\n[MERGE]\nC:\\\\W.INI\nvlq=\\N\nERASE: [\\Q]\n", ""},
  });
}

TEST(CheckExpansions, UnknownEscapeSaysWhereWhatItBecomesAndTheFix) {
  std::vector<Diagnostic> d = Diagnose("[QUESTIONS]\n%D: Where? \nC:\\QUILL\\BIN\n");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].column, 3);
  EXPECT_EQ(d[0].text,
            "'\\Q' is no escape (they are \\N, \\T, \\R, \\& and \\\\): the pair gives one "
            "backslash and the 'Q' is lost, so 'C:\\QUILL\\BIN' becomes 'C:\\UILL\\IN' (2 such "
            "escapes on the line); write '\\\\' for a backslash: 'C:\\\\QUILL\\\\BIN'");
  EXPECT_EQ(FormatReport("install.inf", d).substr(0, 32), "install.inf:3:3: error: '\\Q' is ");
  // A display line: a line feed of the result is shown as the escape.
  std::vector<Diagnostic> e = Diagnose("[QUESTIONS]\n%A: x\nC:\\\\W\n\"In &A\\Q\\N\n");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_NE(e[1].text.find("becomes 'In &A\\\\N'"), std::string::npos) << e[1].text;
  EXPECT_EQ(e[1].column, 7);
}

TEST(CheckExpansions, VariablesUsedButNeverAsked) {
  ExpectCodes({
      {"[QUESTIONS]\n%D: dir\nC:\\\\APP\n\"&D and \\& and &d\\N\n", ""},
      {"[QUESTIONS]\n\"In &D\\N\n", "2:warning:unset-variable"},
      {"[QUESTIONS]\n\"Tom & Jerry\\N\n", "2:warning:unset-variable"},
      {"[QUESTIONS]\n\"trailing &\n", "2:warning:unset-variable"},
      // Answer lines, key waits and comments are not expanded.
      {"[QUESTIONS]\n; &X\n?Key &Y N\n", ""},
      {"[DOS]\nCOPY A:\\\\X &T\n", "2:warning:unset-variable"},
      {"[MERGE]\n&W\\\\WIN.INI\nvlq=\\N\nERASE: [&Q]\nADD:&Z\n",
       "2:warning:unset-variable 5:warning:unset-variable"},
  });
  std::vector<Diagnostic> d = Diagnose("[DOS]\nCOPY A:\\\\X &T\n");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].column, 12);
}
