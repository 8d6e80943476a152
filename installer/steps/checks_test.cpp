#include "installer/steps/checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "installer/engine/expand.h"
#include "installer/testing/script_harness.h"
#include "platform/drives.h"

namespace {

void Set(::RunState& run, unsigned char name, const std::string& value) {
  std::string* v = NewVar(run, name);
  ASSERT_NE(v, nullptr);
  *v = value;
}

// Free bytes of a drive as the checks compute them, or -1 without figures.
int64_t FreeBytes(int drive) {
  uint16_t clusters, sectors, bytes;
  if (!DiskFree(drive, clusters, sectors, bytes)) return -1;
  return static_cast<int32_t>(uint32_t{clusters} * sectors * bytes);
}

// C: a scratch directory with a file, a folder and a read-only file.
struct Disk {
  Scratch scratch;
  Disk() {
    scratch.Write("setup.txt", "x");
    scratch.MakeDirs("apps");
    scratch.Write("locked.txt", "x");
    chmod(scratch.Path("locked.txt").c_str(), 0444);
  }
};

}  // namespace

TEST(ChkExist, FilesAndDirectories) {
  Disk d;
  UseDrives("C=" + d.scratch.root, d.scratch.root);
  struct Case {
    const char* path;
    int result;
  } cases[] = {
      {"C:\\SETUP.TXT", 1},
      {"C:\\setup.txt", 1},
      {"SETUP.TXT", 1},
      {"C:\\APPS", 1},
      {"C:\\", 1},
      {"C:\\LOCKED.TXT", 0},
      {"C:\\MISSING.TXT", 0},
      {"C:\\APPS\\NONE", 0},
      {"Q:\\SETUP.TXT", 0},
      {"", 0},  // names nothing, not the current directory
  };
  for (const Case& c : cases) EXPECT_EQ(ChkExist(c.path), c.result) << c.path;
}

TEST(ChkLine, ExistenceLines) {
  Disk d;
  UseDrives("C=" + d.scratch.root, d.scratch.root);
  struct Case {
    const char* why;
    const char* line;
    const char* var_c;  // value of variable C, null for unset
    unsigned char answer;
  } cases[] = {
      {"a space after the marker: the path is tested", "& C:\\\\SETUP.TXT", nullptr, 'Y'},
      {"a directory", "& C:\\\\APPS", nullptr, 'Y'},
      {"a read-only file", "& C:\\\\LOCKED.TXT", nullptr, 'N'},
      {"a missing file", "& C:\\\\NONE.TXT", nullptr, 'N'},
      {"the first character is a variable name: C unset tests :\\SETUP.TXT", "&C:\\\\SETUP.TXT",
       nullptr, 'N'},
      {"with C set, its value stands for the drive letter", "&C:\\\\SETUP.TXT", "C", 'Y'},
      {"a reference to a directory answer", "& &C\\\\APPS", "C:", 'Y'},
      {"a marker alone tests nothing", "&", nullptr, 'N'},
  };
  for (const Case& c : cases) {
    ::RunState run;
    if (c.var_c) Set(run, 'C', c.var_c);
    run.answer = '?';
    ChkLine(run, c.line);
    EXPECT_EQ(run.answer, c.answer) << c.why;
  }
}

TEST(ChkSpace, CountsOnADriveWithNoFreeSpace) {
  // /proc reports no free blocks, so every count is compared with 0.
  Scratch s;
  UseDrives("C=" + s.root + ";P=/proc", s.root);
  if (FreeBytes('P' - 64) != 0) GTEST_SKIP() << "/proc reports free space here";
  struct Case {
    const char* text;
    int result;
  } cases[] = {
      {"P: 0", 1},  // equal to the free space
      {"P: 1", 0},
      {"P: -1", 1},  // negative
      {"P: -2147483648", 1},
      {"P: abc", 1},  // no digits read as 0
      {"P:", 1},      // missing count
      {"P:   ", 1},
      {"P: 5M", 0},         // read up to the first non-digit: 5
      {"P: 2,000,000", 0},  // 2
      {"P: +3", 0},
      {"P: \t7", 0},         // a tab before the digits is passed over
      {"P: 0x10", 1},        // decimal only: 0
      {"P: 4294967296", 1},  // wraps to 0
      {"P: 4294967297", 0},  // wraps to 1
      {"P: 2147483648", 1},  // wraps to a negative number
      {"   P:\\X   1", 0},   // spaces before and between the words
      {"P: 0 9999", 1},      // words after the count are ignored
      {"P:\\A 7B 0", 0},     // a space in the path: the next word is the count
      {"::P: 0", 1},         // colons before the letter are passed over
      {"P:\\DIR 0\n5", 1},   // the count ends at a line feed
      {"P:\\X \n5", 0},      // and line feeds before it are passed over
  };
  for (const Case& c : cases) EXPECT_EQ(ChkSpace(c.text), c.result) << c.text;
}

TEST(ChkSpace, CountEqualToTheFreeSpaceSucceeds) {
  Scratch s;
  UseDrives("C=" + s.root, s.root);
  // The free space may change while the test runs: take a reading that
  // stays the same around the check.
  for (int attempt = 0; attempt < 50; ++attempt) {
    int64_t before = FreeBytes(3);
    ASSERT_GE(before, 1);
    int equal = ChkSpace("C:\\ " + std::to_string(before));
    int above = ChkSpace("C:\\ " + std::to_string(before + 1));
    if (FreeBytes(3) != before) continue;
    EXPECT_EQ(equal, 1);
    EXPECT_EQ(above, 0);
    EXPECT_EQ(ChkSpace("C:\\ " + std::to_string(before - 1)), 1);
    return;
  }
  FAIL() << "the free space never held still";
}

TEST(ChkSpace, DrivesWithoutFiguresAnswerNo) {
  Scratch s;
  UseDrives("C=" + s.root, s.root);
  // Every count here would pass on a drive with figures.
  const char* cases[] = {
      "c:\\ -5",    // lower case is not folded
      "Q:\\ -5",    // not mapped
      "\\APPS -5",  // no drive letter
      "1: -5",     "[: -5", "@: -5",
      "::: -5",  // only colons
      "",          "     ",
  };
  for (const char* text : cases) EXPECT_EQ(ChkSpace(text), 0) << '"' << text << '"';
  EXPECT_EQ(ChkSpace("C:\\ -5"), 1);
}

TEST(ChkLine, FreeSpaceLines) {
  Scratch s;
  UseDrives("C=" + s.root + ";P=/proc", s.root);
  if (FreeBytes('P' - 64) != 0) GTEST_SKIP() << "/proc reports free space here";
  struct Case {
    const char* why;
    const char* line;
    const char* var_a;
    unsigned char answer;
  } cases[] = {
      {"the marker is dropped after expansion", "@C:\\\\ 1", nullptr, 'Y'},
      {"not enough", "@P:\\\\ 1", nullptr, 'N'},
      {"a directory answer names the drive", "@&A 1", "C:\\APPS", 'Y'},
      {"a directory answer on the full drive", "@&A 1", "P:\\APPS", 'N'},
      {"a space in the answer: its second word is the count", "@&A 0", "P:\\MY 7DIR", 'N'},
      {"an unset variable leaves no path", "@&A 0", nullptr, 'N'},
      {"the count may come from a variable", "@P: &A", "-3", 'Y'},
  };
  for (const Case& c : cases) {
    ::RunState run;
    if (c.var_a) Set(run, 'A', c.var_a);
    run.answer = '?';
    ChkLine(run, c.line);
    EXPECT_EQ(run.answer, c.answer) << c.why;
  }
}

TEST(ChkLine, BranchesInScripts) {
  Disk d;
  const std::string script =
      "[CONFIRM]\n"
      "& C:\\\\SETUP.TXT\n"
      "Y: G HAVE\n"
      "N: G QUIT\n"
      "[CONFIRM]:HAVE\n"
      "\"have\\N\n"
      "& C:\\\\NONE\n"
      "N: G ROOM\n"
      "Y: G QUIT\n"
      "[CONFIRM]:ROOM\n"
      "@C: 1\n"
      "Y: G DONE\n"
      "N: G QUIT\n"
      "[CONFIRM]:QUIT\n"
      "\"wrong turn\\N\n"
      "?k Q\n"
      "[CONFIRM]:DONE\n"
      "\"done\\N\n";
  ScriptResult r = RunScript(d.scratch, script);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "\f\fhave\n\f\fdone\n");
}
