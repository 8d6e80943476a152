#include <gtest/gtest.h>

#include "installer/check/check_test_support.h"

TEST(CheckMergeSections, LinesTakenByPosition) {
  ExpectCodes({
      {"[MERGE]\nC:\\\\WINDOWS\\\\WIN.INI\nvlq=C:\\\\APP\\\\DRAW.EXE ^.VLQ\\N\\N\nERASE: [Old]\n"
       "; a comment\nADD:[App]\\N\nadd:x=1\\N\n",
       ""},
      {"[MERGE]\n", "1:error:merge-short"},
      {"[MERGE]\nC:\\\\WIN.INI\n", "1:error:merge-short"},
      // A comment shifts the lines after it: named once, not diagnosed.
      {"[MERGE]\n; the INI file\nC:\\\\WIN.INI\nvlq=x\\N\n", "2:error:merge-comment"},
      {"[MERGE]\nC:\\\\WIN.INI\n; association\nvlq=x\\N\n", "3:error:merge-comment"},
      {"[MERGE]\nC:\\\\WIN.INI\nERASE: [Old]\n", "3:error:merge-association"},
      {"[MERGE]\nC:\\\\WIN.INI\nvlq=x\n", "3:warning:association-end"},
      {"[MERGE]\nC:\\\\WIN.INI\n\"\"\n", "3:warning:association-end"},
      // Another product's association takes Velloq!'s away.
      {"[MERGE]\nC:\\\\WIN.INI\nqwd=&B\\\\QUILL.EXE ^.QWD\\N\n",
       "3:warning:association-other 3:warning:unset-variable"},
      {"[MERGE]\nC:\\\\WIN.INI\n\"VLQ=x ^.vlq\\Nqwd=y ^.qwd\\N\"\n", ""},
  });
  std::vector<Diagnostic> d = Diagnose("[MERGE]\nC:\\\\WIN.INI\n; association\nvlq=x\\N\nADD:y\n");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NE(d[0].text.find("this comment is the association text, and line 4 is read as an "
                           "ERASE or ADD line; "),
            std::string::npos)
      << d[0].text;
}

TEST(CheckMergeSections, EraseAndAddLines) {
  ExpectCodes({
      {"[MERGE]\nC:\\\\WIN.INI\nvlq=\\N\nERASE: [Old Fonts]\n", "4:warning:erase-space"},
      {"[MERGE]\nC:\\\\WIN.INI\nvlq=\\N\nERASE: Old\n", "4:warning:erase-bracket"},
      {"[MERGE]\nC:\\\\WIN.INI\nvlq=\\N\nERASE: [A]\nERASE: [B]\nERASE: [C]\nERASE: [D]\n"
       "ERASE: [E]\nERASE: [F]\n",
       "9:warning:erase-count"},
      {"[MERGE]\nC:\\\\WIN.INI\nvlq=\\N\nADD:x\nERASE: [Old]\n", "5:warning:erase-late"},
      {"[MERGE]\nC:\\\\WIN.INI\nvlq=\\N\n[App]\n", "4:warning:merge-ignored"},
  });
}
