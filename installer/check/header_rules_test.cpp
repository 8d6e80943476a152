#include <gtest/gtest.h>

#include "installer/check/check_test_support.h"

TEST(CheckHeaders, HeadersWrittenWrongOrOfNoKind) {
  ExpectCodes({
      {"[QUESTIONS]\n\"ok\n", ""},
      {"[questions]:Start\n\"any case\n[Dos]\n[confirm] text:X\n", ""},
      // Not headers: the lines belong to the section above, or to none.
      {"[QUESTION]\n\"never shown\n[DOS]\n", "1:error:not-a-header"},
      {" [QUESTIONS]\n\"never shown\n", "0:error:no-sections 1:error:not-a-header"},
      {"[QUESTIONS]\n\"a\n[DOS ]\nCOPY X Y\n", "3:error:not-a-header 4:error:not-a-line-kind"},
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

TEST(CheckHeaders, MessageSaysWhatHappensAndWhatToWrite) {
  std::vector<Diagnostic> d = Diagnose("[QUESTIONS]\n\"a\n[QUESTION]:NEXT\n\"b\n");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].text,
            "'[QUESTION]:NEXT' looks like the header [QUESTIONS] but is not one (the keyword "
            "must be written exactly and end at ']'): it is a line of the [QUESTIONS] section of "
            "line 1, an answer line that never matches; write '[QUESTIONS]:NEXT'");
}
