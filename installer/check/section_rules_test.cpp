/*
 * Runs small installation scripts through the checker and compares what it reports with the
 * expected diagnostics. A table row pairs a script with a string of line:severity:code entries
 * parted by spaces; an empty string expects no report at all. Lines count from 1 and the section
 * header is one of them, so the first line under it is 2. Rules of other groups report into the
 * same result, so a row has to be free of their findings or list them too. Where a code alone
 * cannot tell a right message from a wrong one, Diagnose returns the messages and the test
 * searches their text.
 */
#include <gtest/gtest.h>

#include "installer/check/check_test_support.h"

TEST(CheckSectionLines, LinesOfNoKindTheSectionKnows) {
  ExpectCodes({
      {"[QUESTIONS]\n\"shown\n; comment\n?Go Y\nY: G NEXT\nN: Q\n[CONFIRM]:NEXT\n", ""},
      {"[QUESTIONS]\nWelcome to the installation\n", "2:error:not-a-line-kind"},
      {"[QUESTIONS]\n\t\"indented with a tab\n", "2:error:indented-line"},
      {"[CONFIRM]\n ?Go Y\n", "2:error:indented-line"},
      {"[QUESTIONS]\n   \n", "2:warning:blank-line"},
      {"[CONFIRM]\n%A: \"dir \"\nC:\\\\X\n", "2:error:wrong-section 3:error:unknown-action"},
      {"[QUESTIONS]\n& C:\\\\X\n", "2:error:wrong-section"},
      {"[QUESTIONS]:A\n?Go Y\nY: G A\n[FATALERROR]:A2\n\"shown\n; ok\nnot shown\n \"indented\n",
       "4:warning:unreachable-fatal 7:error:fatal-line 8:error:fatal-line"},
  });
}

// The action is expected after a one-letter key, a colon and a space, so 'Y:G' and 'YES: G' are
// both unknown actions. Longer words pass by their first letter: 'GO' counts as G and 'QUIT' as Q.
TEST(CheckSectionLines, AnswerLinesAndTheirActions) {
  ExpectCodes({
      {"[QUESTIONS]\n?Key Y\nY:G NEXT\n[QUESTIONS]:NEXT\n", "3:error:unknown-action"},
      {"[QUESTIONS]\n?Key Y\nYES: G NEXT\n[QUESTIONS]:NEXT\n", "3:error:unknown-action"},
      {"[QUESTIONS]\n?Key Y\nY: GO NEXT\nN: QUIT\n[QUESTIONS]:NEXT\n", ""},
      {"[QUESTIONS]\n?Key Y\nY: X\n", "3:error:unknown-action"},
      // Keys are upper case; a lower-case key needs a lower-case default.
      {"[QUESTIONS]\n?Key Y\ny: Q\n", "3:warning:key-never-set"},
      {"[QUESTIONS]\n?Key y\ny: Q\n", ""},
      {"[QUESTIONS]\n?Key Y\n1: Q\n", "3:warning:key-never-set"},
  });
}

TEST(CheckSectionLines, KeyWaitDefaults) {
  ExpectCodes({
      {"[QUESTIONS]\n?Install (Y/N)\nY: Q\n", "2:warning:key-default"},
      {"[QUESTIONS]\n?Install (Y/N) Y\nY: Q\n", ""},
      {"[QUESTIONS]\n?Install y\nY: Q\n", "2:warning:key-default"},
      {"[QUESTIONS]\n?Done\n", ""},
  });
}

// The rows ask both A and B because asking one of them alone would add a pif-variables warning.
// The default is the line right after the question; the end of the script, a section header, a key
// wait or an answer line in that place gives question-default, on the line of the question.
TEST(CheckSectionLines, DirectoryQuestions) {
  ExpectCodes({
      {"[QUESTIONS]\n%A: \"Windows: \"\nC:\\\\WINDOWS\n%B: x\nC:\\\\APP\n", ""},
      {"[QUESTIONS]\n%A \"Windows\"\nC:\\\\WINDOWS\n%B: x\nC:\\\\APP\n", "2:warning:question-form"},
      {"[QUESTIONS]\n%A:Windows\nC:\\\\WINDOWS\n%B: x\nC:\\\\APP\n", "2:warning:question-form"},
      {"[QUESTIONS]\n%A: x\nC:\\\\W\n%B: prompt\n", "4:warning:question-default"},
      {"[QUESTIONS]\n%A: x\nC:\\\\W\n%B: prompt\n[DOS]\nMD C:\\\\APP\n",
       "4:warning:question-default"},
      {"[QUESTIONS]\n%A: x\n?Go Y\n%B: x\nY: G X\n[DOS]:X\n",
       "2:warning:question-default 4:warning:question-default"},
  });
}

// The space after '&' matters: '& C:\\W.INI' names a path, while '&C:\\CONFIG.SYS' gives
// check-variable. A count may be followed by a separate word, as in '5 bytes', but not by a letter
// or comma joined to it. 2147450880 is the largest count accepted and 2147450881 the first one
// refused.
TEST(CheckSectionLines, Checks) {
  ExpectCodes({
      {"[QUESTIONS]\n%A: x\nC:\\\\W\n%B: x\nC:\\\\A\n[CONFIRM]\n& &A\\\\WIN.INI\n&A\\\\X\n@&A "
       "1000\n"
       "@C: 2147450880\n@C:\\\\APP 5 bytes\n",
       ""},
      {"[CONFIRM]\n&C:\\\\CONFIG.SYS\n", "2:error:check-variable"},
      {"[CONFIRM]\n@c: 1000\n", "2:error:space-drive"},
      {"[CONFIRM]\n@\\\\APP 1000\n", "2:error:space-drive"},
      {"[CONFIRM]\n@C: 500K\n", "2:error:space-count"},
      {"[CONFIRM]\n@C: 1,500,000\n", "2:error:space-count"},
      {"[CONFIRM]\n@C: 2147483648\n", "2:error:space-count"},
      {"[CONFIRM]\n@C: lots\n", "2:error:space-count"},
      {"[CONFIRM]\n@C:\n", "2:error:space-count"},
      {"[CONFIRM]\n@C: -5\n", "2:error:space-count"},
      // Above what the 16-bit figures of a drive can reach: always N.
      {"[CONFIRM]\n@C: 2147450881\n", "2:error:space-count"},
      {"[CONFIRM]\n@C: 2147483647\n", "2:error:space-count"},
  });
}

// A check answers Y or N, so an X line directly after it cannot match. The rows that expect
// nothing mark where the warning has to stop: at Y and N answers, at a key wait in between, and at
// the next section.
TEST(CheckSectionLines, AnswerLinesACheckCanNeverMatch) {
  ExpectCodes({
      {"[CONFIRM]\n@C: 1000\nX: G NOSPACE\n[QUESTIONS]:NOSPACE\n", "3:warning:check-answer"},
      {"[CONFIRM]\n& C:\\\\W.INI\nN: G NOSPACE\nY: Q\n[QUESTIONS]:NOSPACE\n", ""},
      // A key wait between them sets the key again.
      {"[CONFIRM]\n@C: 1000\n?Go X\nX: G NOSPACE\n[QUESTIONS]:NOSPACE\n", ""},
      // In the next section the check still stands, but so may a key wait
      // of another path: left alone.
      {"[CONFIRM]\n@C: 1000\n[CONFIRM]\nX: G NOSPACE\n[QUESTIONS]:NOSPACE\n", ""},
  });
}

TEST(CheckSectionLines, TextLinesWrittenWhereAnotherKindStands) {
  ExpectCodes({
      // The default of a directory question taken from a display line.
      {"[QUESTIONS]\n%D: Programs: \n\"\\N\n", "2:warning:question-default"},
      {"[QUESTIONS]\n  Copying files\n", "2:error:indented-line"},
  });
  // The code question-default would be the same for other bad defaults, so the text is searched
  // for the value that Enter would really give.
  std::vector<Diagnostic> d = Diagnose("[QUESTIONS]\n%D: Programs: \n\"\\N\n");
  // ASSERT_EQ ends the test when the count differs, so d[0] is not read from an empty vector.
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NE(d[0].text.find("Enter gives the variable '\\N'"), std::string::npos) << d[0].text;
  std::vector<Diagnostic> e = Diagnose("[QUESTIONS]\n  Copying files\n");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_NE(e[0].text.find("it has no quote either; write '\"Copying files' to show it"),
            std::string::npos)
      << e[0].text;
  // 2147483647 still fits a signed 32-bit number, so the message has to speak of a check that
  // always answers N and name the highest useful count.
  std::vector<Diagnostic> f = Diagnose("[CONFIRM]\n@C: 2147483647\n");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NE(f[0].text.find("so the check always answers N; write at most 2147450880"),
            std::string::npos)
      << f[0].text;
}

// Both counts give space-count, but for different reasons. '500K' stops at the K and is read as
// 500, and the advice is 500 * 1024 = 512000. 4294967297 is 2^32 + 1, which leaves 1 in 32 bits.
TEST(CheckSectionLines, CountMessagesGiveTheBytesRead) {
  std::vector<Diagnostic> d = Diagnose("[CONFIRM]\n@C: 500K\n@C: 4294967297\n");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_NE(d[0].text.find("'500K' is read as 500; write '512000'"), std::string::npos)
      << d[0].text;
  EXPECT_NE(d[1].text.find("wraps to 1;"), std::string::npos) << d[1].text;
}
