#include <gtest/gtest.h>

#include "installer/check/check_test_support.h"

TEST(CheckMergeSections, LinesTakenByPosition) {
  ExpectCodes({
      {"[MERGE]\nC:\\\\WINDOWS\\\\WIN.INI\nvlq=C:\\\\APP\\\\DRAW.EXE ^.VLQ\\N\\N\nERASE: [Old]\n"
       "; a comment\nADD:[App]\\N\nadd:x=1\\N\n",
       ""},
      {"[MERGE]\n", "1:error:merge-short"},
      {"[MERGE]\nC:\\\\WIN.INI\n", "1:error:merge-short"},
      {"[MERGE]\n; the INI file\nC:\\\\WIN.INI\nvlq=x\\N\n",
       "2:error:merge-comment 3:warning:association-end 4:warning:merge-ignored"},
      {"[MERGE]\nC:\\\\WIN.INI\nERASE: [Old]\n", "3:error:merge-association"},
      {"[MERGE]\nC:\\\\WIN.INI\nvlq=x\n", "3:warning:association-end"},
      {"[MERGE]\nC:\\\\WIN.INI\n\"\"\n", "3:warning:association-end"},
  });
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
