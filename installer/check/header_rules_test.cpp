#include <gtest/gtest.h>

#include "installer/check/check_test_support.h"

TEST(CheckHeaders, HeadersWrittenWrongOrOfNoKind) {
  ExpectCodes({
      {"[QUESTIONS]\n\"ok\n", ""},
      {"[questions]:Start\n\"any case\n[Dos]\n[confirm] text:X\n", ""},
      // Not headers: the lines belong to the section above, or to none.
      {"[QUESTION]\n\"never shown\n[DOS]\n", "1:error:not-a-header"},
      {" [QUESTIONS]\n\"never shown\n", "0:error:no-sections 1:error:not-a-header"},
      {"[QUESTIONS]\n\"a\n[DOS ]\nCOPY X Y\n", "3:error:not-a-header"},
      {"[QUESTIONS]\n\"a\n[CONFRIM]\n", "3:error:not-a-header"},
      {"[QUESTIONS]\n\"a\n[FATAL ERROR]:X\n", "3:error:not-a-header"},
      {"[QUESTIONS]\n\"a\n[MERG]\n", "3:error:not-a-header"},
      // A bracketed word of no kind: harmless where it does nothing.
      {"[QUESTIONS]\n\"a\n[SETUP]\n", "3:warning:unknown-section"},
      {"[DOS]\n[SETUP]\n", "2:error:unknown-section"},
      {"; [SETUP] before the first header is a description\n[QUESTIONS]\n", ""},
      // A header beginning with ']' has the kind ']'.
      {"[QUESTIONS]\n]][DOS]\n", "2:error:unknown-kind"},
      {"just text\n", "0:error:no-sections"},
      {"", "0:error:no-sections"},
      {"\xEF\xBB\xBF[QUESTIONS]\n\"x\n", "0:error:no-sections 1:error:bom"},
  });
}

TEST(CheckHeaders, LabelsNoGoToCanName) {
  ExpectCodes({
      {"[QUESTIONS]:DISK CHECK\n", "1:warning:label-space"},
      {"[QUESTIONS]:NEXT \n", "1:warning:label-space"},
      {"[QUESTIONS]:A\n[DOS]:a\n", "2:warning:duplicate-label"},
      {"[QUESTIONS]:" + std::string(80, 'L') + "\n", "1:warning:long-label"},
  });
}

// Each later section of a label names the first one, whatever the case.
TEST(CheckHeaders, DuplicateLabelNamesTheFirstSection) {
  std::vector<Diagnostic> d = Diagnose("[QUESTIONS]:Next\n[DOS]:NEXT\n[DOS]:next\n");
  ASSERT_EQ(d.size(), 2u);
  for (const Diagnostic& one : d) {
    EXPECT_EQ(one.code, "duplicate-label");
    EXPECT_NE(one.text.find("is also that of the section at line 1:"), std::string::npos)
        << one.text;
  }
}

TEST(CheckHeaders, MessageSaysWhatHappensAndWhatToWrite) {
  std::vector<Diagnostic> d = Diagnose("[QUESTIONS]\n\"a\n[QUESTION]:NEXT\n\"b\n");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].text,
            "'[QUESTION]:NEXT' looks like the header [QUESTIONS] but is not one (the keyword "
            "must be written exactly and end at ']'): it is a line of the [QUESTIONS] section of "
            "line 1, an answer line that never matches; line 4 is read as part of the "
            "[QUESTIONS] section above too; write '[QUESTIONS]:NEXT'");
}

// A header typo names the lines it takes along, once: they are not
// diagnosed one by one, as lines of the section above, with advice that
// does not apply.
TEST(CheckHeaders, NoCascadeAfterAHeaderThatIsNotOne) {
  const std::string merge = "[MERGE]\nC:\\\\WIN.INI\nvlq=x\\N\n";
  ExpectCodes({
      {merge + "[QUESTONS]:DONE\n\"Quill Writer is installed.\\N\n\"Press a key\\N\n?Key\n",
       "4:error:not-a-header"},
      // The lines after the next real header are diagnosed again.
      {merge + "[QUESTONS]:DONE\n\"Done\\N\n[DOS]\nONERROR:G X\n",
       "4:error:not-a-header 7:error:onerror-space"},
      // A go-to to the label of a line that is no header is told so.
      {"[QUESTIONS]\n?Go Y\nY: G DONE\n" + merge + "[QUESTONS]:DONE\n\"Done\\N\n",
       "3:error:missing-label 7:error:not-a-header"},
  });
  std::vector<Diagnostic> d = Diagnose(merge + "[QUESTONS]:DONE\n\"a\n\"b\n\"c\n\"d\n");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NE(d[0].text.find("; lines 5-8 are read as part of the [MERGE] section above too; write "
                           "'[QUESTIONS]:DONE'"),
            std::string::npos)
      << d[0].text;
  std::vector<Diagnostic> e =
      Diagnose("[QUESTIONS]\n?Go Y\nY: G DONE\n" + merge + "[QUESTONS]:DONE\n");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_NE(e[0].text.find("; line 7, '[QUESTONS]:DONE', is no header, so it has no label"),
            std::string::npos)
      << e[0].text;
}
