/*
 * Checks the line length, encoding and LHARC.PIF rules by running short scripts and comparing the
 * reported codes, with one look at the wording of the UTF-8 message.
 */
#include <gtest/gtest.h>

#include "installer/check/check_test_support.h"

TEST(CheckText, LineLengths) {
  // The opening quote counts, so these lines are exactly 80 and 300 characters long; the first row
  // below builds one of 79, the longest allowed.
  const std::string line80 = "\"" + std::string(79, 'x');
  const std::string line300 = "\"" + std::string(299, 'x');
  ExpectCodes({
      {"[QUESTIONS]\n\"" + std::string(78, 'x') + "\n", ""},
      {("[QUESTIONS]\n" + line80 + "\n"), "2:warning:long-line"},
      {("[QUESTIONS]\n" + line300 + "\n"), "2:error:split-line"},
  });
}

TEST(CheckText, Utf8ScriptsAndCodePage437Ones) {
  ExpectCodes({
      {"[QUESTIONS]\n\"Caf\xC3\xA9 \xE2\x94\x80\n", "2:warning:utf8"},
      // Code page 437 text: box lines, whose pairs of bytes may look like
      // UTF-8 here and there, are not.
      {"[QUESTIONS]\n\"\xC9\xCD\xCD\xBB\\N\n\"\xC8\xCD\xBC\\N\n\"Caf\x82\n", ""},
  });
  // In code page 437 the bytes C3 and A9 are two separate characters, U+251C and U+2310, and the
  // message has to show that pair, itself written in UTF-8.
  std::vector<Diagnostic> d = Diagnose("[QUESTIONS]\n\"Caf\xC3\xA9\n");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NE(d[0].text.find("('\xC3\xA9')"), std::string::npos) << d[0].text;
  EXPECT_NE(d[0].text.find("shows '\xE2\x94\x9C\xE2\x8C\x90'"), std::string::npos) << d[0].text;
}

TEST(CheckText, TheVariablesOfTheFixUp) {
  // The doubled backslash expands to one, so 'C:\' and 49 letters make 52 characters, the longest
  // B that fits; one more letter gives the pif-field warning.
  const std::string b52 = "C:\\\\" + std::string(49, 'B');
  const std::string b53 = "C:\\\\" + std::string(50, 'B');
  ExpectCodes({
      {"[QUESTIONS]\n\"no archiver here\n", ""},
      {"[QUESTIONS]\n%A: x\nC:\\\\WINDOWS\n", "2:warning:pif-variables"},
      {"[QUESTIONS]\n%B: x\nC:\\\\APP\n", "2:warning:pif-variables"},
      {"[DOS]\nCOPY A:\\\\LHARC.EXE C:\\\\APP\n", "2:warning:pif-variables"},
      {("[QUESTIONS]\n%A: x\nC:\\\\W\n%B: x\n" + b52 + "\n"), ""},
      {("[QUESTIONS]\n%A: x\nC:\\\\W\n%B: x\n" + b53 + "\n"), "4:warning:pif-field"},
  });
}
