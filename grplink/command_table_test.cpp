/*
 * Checks the finished command texts against literal expectations. Fixed commands are compared
 * directly, a table runs all eight commands for three pairs of directories, and further tests
 * cover very long directories and the placeholder filling by itself.
 */
#include "command_table.h"
#include "expected_commands_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grplink {
namespace {

TEST(CommandTable, FixedCommandsAreSentAsTheyStand) {
  Directories dirs{"C:\\WINDOWS", "D:\\APPS"};
  EXPECT_EQ(FillCommand(1, dirs), "[DeleteGroup(Tamber Applications)]");
  EXPECT_EQ(FillCommand(7, dirs), "[ShowGroup(Tamber Applications,1)]");
  EXPECT_EQ(FillCommand(8, dirs), "[ExitProgman(TRUE)]");
  EXPECT_EQ(CommandAt(1).fill, Placeholders::None);
  EXPECT_EQ(CommandAt(7).fill, Placeholders::None);
  EXPECT_EQ(CommandAt(8).fill, Placeholders::None);
}

// One pair of directories with the eight texts it must give, in command order.
struct FilledCase {
  const char* name;
  const char* group_dir;
  const char* app_dir;
  std::vector<std::string> expected;
};

// The empty pair still yields well-formed commands, with paths that begin at the backslash. The
// leading space in the last case is what SplitCommandLine leaves when two spaces part the
// directories; it must appear in both places of each AddItem.
const FilledCase kFilledCases[] = {
    {"WindowsAndApps", "C:\\WINDOWS", "D:\\APPS", kCommandsForWindowsAndApps},
    {"EmptyCommandLine",
     "",
     "",
     {
         "[DeleteGroup(Tamber Applications)]",
         "[CreateGroup(Tamber Applications,\\tamber.grp)]",
         "[AddItem(\\velloq.exe,Velloq!,\\velloq.exe)]",
         "[AddItem(\\gallix.exe,GALLIX,\\gallix.exe)]",
         "[AddItem(\\outlyn.exe,Tamber OUTLYN,\\outlyn.exe)]",
         "[AddItem(\\kernbox.exe,KERNBOX,\\kernbox.exe)]",
         "[ShowGroup(Tamber Applications,1)]",
         "[ExitProgman(TRUE)]",
     }},
    {"AppDirWithLeadingSpace",
     "C:\\WINDOWS",
     " D:\\APPS",
     {
         "[DeleteGroup(Tamber Applications)]",
         "[CreateGroup(Tamber Applications,C:\\WINDOWS\\tamber.grp)]",
         "[AddItem( D:\\APPS\\velloq.exe,Velloq!, D:\\APPS\\velloq.exe)]",
         "[AddItem( D:\\APPS\\gallix.exe,GALLIX, D:\\APPS\\gallix.exe)]",
         "[AddItem( D:\\APPS\\outlyn.exe,Tamber OUTLYN, D:\\APPS\\outlyn.exe)]",
         "[AddItem( D:\\APPS\\kernbox.exe,KERNBOX, D:\\APPS\\kernbox.exe)]",
         "[ShowGroup(Tamber Applications,1)]",
         "[ExitProgman(TRUE)]",
     }},
};

class FillCommandTest : public ::testing::TestWithParam<FilledCase> {};

TEST_P(FillCommandTest, EightFilledCommands) {
  const FilledCase& c = GetParam();
  Directories dirs{c.group_dir, c.app_dir};
  for (int n = 1; n <= kCommandCount; ++n) {
    // Commands count from 1 and the vector from 0, so expected must hold kCommandCount entries.
    // The number is printed on failure because one test covers them all.
    EXPECT_EQ(FillCommand(n, dirs), c.expected[n - 1]) << "command " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FillCommandTest, ::testing::ValuesIn(kFilledCases),
                         [](const ::testing::TestParamInfo<FilledCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(FillCommand, LongDirectoriesAreNeitherCutNorOverflowed) {
  // Far beyond the 200-character buffer the command once had to fit in.
  const std::string long_dir = "D:\\" + std::string(700, 'x');
  // Directories only borrows these pointers, so long_dir has to outlive dirs.
  Directories dirs{long_dir.c_str(), long_dir.c_str()};

  const std::string create = FillCommand(2, dirs);
  EXPECT_EQ(create, "[CreateGroup(Tamber Applications," + long_dir + "\\tamber.grp)]");

  const std::string outlyn = FillCommand(5, dirs);
  EXPECT_EQ(outlyn,
            "[AddItem(" + long_dir + "\\outlyn.exe,Tamber OUTLYN," + long_dir + "\\outlyn.exe)]");
  // The directory is 703 characters and appears twice, which makes 1406 before the rest of the
  // text is added.
  EXPECT_GT(outlyn.size(), 1024u);  // longer than any fixed formatting buffer
}

TEST(FillPlaceholders, FillsInOrderAndLeavesOtherTextAlone) {
  const char* args[] = {"one", "two"};
  EXPECT_EQ(FillPlaceholders("a%sb%sc", args, 2), "aonebtwoc");
  // Neither percent sign is followed by an s, so both are copied and no argument is used.
  EXPECT_EQ(FillPlaceholders("100% %d", args, 2), "100% %d");
  EXPECT_EQ(FillPlaceholders("%s%s%s", args, 2), "onetwo");  // missing argument: empty
  // The percent sign is the last character, so the look-ahead meets the terminating zero and the
  // sign is kept.
  EXPECT_EQ(FillPlaceholders("trailing %", args, 2), "trailing %");
  EXPECT_EQ(FillPlaceholders("", args, 2), "");
}

}  // namespace
}  // namespace grplink
