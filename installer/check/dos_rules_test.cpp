/*
 * Feeds small [DOS] scripts to the checker and compares its findings with the expected ones. In
 * each table row the second string lists them as line:severity:code, separated by blanks, and an
 * empty string demands no finding at all.
 */
#include <gtest/gtest.h>

#include "installer/check/check_test_support.h"

TEST(CheckDosLines, KeywordLines) {
  // Without the blank after its colon the ONERROR line does not count as a jump, which is why the
  // [FATALERROR] section in the same row turns unreachable.
  ExpectCodes({
      {"[DOS]\n\"Copying\\N\nMD C:\\\\APP\\\\DATA\nmd c:\\\\app\nCOPY A:\\\\X C:\\\\APP\n"
       "ONERROR: G FAIL\n[FATALERROR]:FAIL\n\"failed\\N\n",
       ""},
      {"[DOS]\nMD C:\\\\APP2   ; program dir\n", "2:error:md-comment"},
      {"[DOS]\nMD C:\\\\APP2  \n", "2:error:md-blank"},
      {"[DOS]\nONERROR:G FAIL\n[FATALERROR]:FAIL\n",
       "2:error:onerror-space 3:warning:unreachable-fatal"},
      {"[DOS]\nONERROR G FAIL\n", "2:error:onerror-space"},
      {"[DOS]\nONERROR: QUIT\n", "2:warning:onerror-no-goto"},
      {"[DOS]\nONERROR: G NOWHERE\n", "2:error:missing-label"},
  });
}

TEST(CheckDosLines, LinesThatStartWithABlank) {
  ExpectCodes({
      {"[DOS]\n MD C:\\\\APP\n", "2:error:dos-indented"},
      {"[DOS]\n ONERROR: G X\n[DOS]:X\n", "2:error:dos-indented"},
      {"[DOS]\n \"Copying\n", "2:error:dos-indented"},
      {"[DOS]\n COPY A:\\\\X C:\\\\\n", "2:warning:dos-blank"},
      {"[DOS]\n  \n", "2:warning:dos-blank"},
  });
}

TEST(CheckDosLines, MessageShowsTheFolderThatIsMade) {
  std::vector<Diagnostic> d = Diagnose("[DOS]\nMD C:\\\\APP2   ; program dir\n");
  ASSERT_EQ(d.size(), 1u);
  // The blanks and the comment are part of the folder name, upper-cased.
  EXPECT_NE(d[0].text.find("'C:\\APP2   ; PROGRAM DIR'"), std::string::npos) << d[0].text;
}

// A display line without its quote is handed to the command processor.
TEST(CheckDosLines, TextThatBecomesACommand) {
  ExpectCodes({
      {"[DOS]\nCopying Quill Writer ...\\N\n", "2:error:dos-text"},
      {"[DOS]\n\"Copying Quill Writer ...\\N\nCOPY A:\\\\Q.EXE C:\\\\\nECHO done\n", ""},
  });
}
