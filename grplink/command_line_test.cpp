/*
 * Runs SplitCommandLine over a table of command lines and compares both directories as text. The
 * table test also checks that the results point into the caller's buffer, and two separate tests
 * cover the single overwritten space and the null command line.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace grplink {
namespace {

struct SplitCase {
  const char* name;
  const char* command_line;
  const char* group_dir;
  const char* app_dir;
};

const SplitCase kSplitCases[] = {
    {"TwoDirectories", "C:\\WINDOWS D:\\APPS", "C:\\WINDOWS", "D:\\APPS"},
    {"Empty", "", "", ""},
    {"TwoSpacesKeepsSecondInAppDir", "C:\\WINDOWS  D:\\APPS", "C:\\WINDOWS", " D:\\APPS"},
    {"ThreeWordsAppDirIsTheRest", "C:\\WINDOWS D:\\MY APPS", "C:\\WINDOWS", "D:\\MY APPS"},
    {"LeadingSpaceEmptyGroupDir", " D:\\APPS", "", "D:\\APPS"},
    {"NoSpaceAllIsGroupDir", "C:\\WINDOWS", "C:\\WINDOWS", ""},
    {"TabIsNotASeparator", "C:\\WIN\tD:\\APPS", "C:\\WIN\tD:\\APPS", ""},
    {"TabBeforeSpaceStaysInGroupDir", "C:\\WIN\t D:\\APPS", "C:\\WIN\t", "D:\\APPS"},
    {"TrailingSpaceEmptyAppDir", "C:\\WINDOWS ", "C:\\WINDOWS", ""},
    {"OnlyOneSpace", " ", "", ""},
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsAtFirstSpace) {
  const SplitCase& c = GetParam();
  // The split writes into its argument, and the table holds string literals, so it gets a writable
  // copy with the terminating zero included.
  std::vector<char> text(c.command_line, c.command_line + std::strlen(c.command_line) + 1);
  const char* begin = text.data();
  const char* end = text.data() + text.size();

  Directories dirs = SplitCommandLine(text.data());

  EXPECT_STREQ(dirs.group_dir, c.group_dir);
  EXPECT_STREQ(dirs.app_dir, c.app_dir);
  // Both results refer into the command-line text itself (when it has any text).
  if (*c.command_line != '\0') {
    EXPECT_GE(dirs.group_dir, begin);
    EXPECT_LT(dirs.group_dir, end);
    EXPECT_GE(dirs.app_dir, begin);
    // The zero itself counts as inside: without a space, C:\WINDOWS gives app_dir at offset 10 of
    // an 11-byte buffer. Empty text is left out because its results are the defaults of
    // Directories.
    EXPECT_LT(dirs.app_dir, end);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitCommandLineTest, ::testing::ValuesIn(kSplitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                           // The name becomes part of the test's name, so it must be unique and
                           // hold only letters and digits.
                           return std::string(info.param.name);
                         });

TEST(SplitCommandLine, WritesZeroOverFirstSpaceOnly) {
  char text[] = "A B C";
  SplitCommandLine(text);
  EXPECT_EQ(text[1], '\0');
  // The space at index 3 belongs to the application directory "B C" and must survive.
  EXPECT_EQ(text[3], ' ');
}

TEST(SplitCommandLine, NullCommandLineGivesEmptyDirectories) {
  Directories dirs = SplitCommandLine(nullptr);
  EXPECT_STREQ(dirs.group_dir, "");
  EXPECT_STREQ(dirs.app_dir, "");
}

}  // namespace
}  // namespace grplink
