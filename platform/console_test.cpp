// The console without a terminal: an answers file.
#include "platform/console.h"
#include "platform/console_redirect.h"

#include <gtest/gtest.h>
#include <string>

#include "platform/testing/scratch.h"

namespace {

TEST(Console, AnswersFileGivesOneKeyOrLinePerLine) {
  std::string out;
  std::string in = "yes\r\n\n  spaced  \r\n" + std::string(300, 'L') + "\nlast";
  ConsoleRedirect(&out, &in);
  EXPECT_EQ(ReadKey(), 'y');  // the first byte of the line
  EXPECT_EQ(ReadKey(), 13);   // an empty line is Enter
  std::string line;
  EXPECT_TRUE(ReadLine(line));
  EXPECT_EQ(line, "  spaced  ");
  EXPECT_TRUE(ReadLine(line));
  EXPECT_EQ(line, std::string(255, 'L'));  // cut to 255
  EXPECT_TRUE(ReadLine(line));
  EXPECT_EQ(line, "last");  // a last line without its end
  EXPECT_FALSE(ReadLine(line));
  EXPECT_EQ(ReadKey(), -1);
  ClearScreen();
  int row = -5, col = -5;
  GetCursor(row, col);
  SetCursor(3, 4);
  PutText("\xDA\n");
  ConsoleRedirect(nullptr, nullptr);
  EXPECT_EQ(out, "\f\xDA\n");  // nothing echoed; bytes unchanged
}

}  // namespace
