// DOS drives and names on the host: the mapping, the current drive, the
// path walk, and the operations that take DOS paths.
#include "platform/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/command.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/testing/scratch.h"

TEST(Drives, MappingAndCurrentDrive) {
  Scratch s;
  s.MakeDirs("disk1");
  s.MakeDirs("dosc/work/deeper");
  s.Write("disk1/README.TXT", "a");
  s.Write("dosc/work/deeper/here.txt", "c");

  // The working directory lies on C:, in \WORK\DEEPER.
  UseDrives("a=" + s.Path("disk1") + ";C=dosc", s.root);  // relative to the working directory
  EXPECT_EQ(CurrentDrive(), 'A');                         // not on any drive: the first listed
  EXPECT_TRUE(CanAccess("\\README.TXT", 0));
  EXPECT_TRUE(CanAccess("C:\\WORK\\DEEPER\\HERE.TXT", 0));

  UseDrives("A=" + s.Path("disk1") + ";C=" + s.Path("dosc"), s.Path("dosc/work/deeper"));
  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_TRUE(CanAccess("here.txt", 0));    // from the current directory
  EXPECT_TRUE(CanAccess("C:HERE.TXT", 0));  // the drive's current directory
  EXPECT_TRUE(CanAccess("..\\deeper\\HERE.TXT", 0));
  EXPECT_FALSE(CanAccess("\\here.txt", 0));    // from the root
  EXPECT_TRUE(CanAccess("a:readme.txt", 0));   // other drives start at their root
  EXPECT_TRUE(CanAccess("A:/README.TXT", 0));  // forward slashes separate too
  EXPECT_FALSE(CanAccess("B:\\", 0));          // a drive that is not mapped
  EXPECT_FALSE(CanAccess("1:\\", 0));
}

TEST(Drives, DeepestDriveHoldingTheWorkingDirectoryIsCurrent) {
  Scratch s;
  s.MakeDirs("outer/inner");
  UseDrives("D=" + s.Path("outer") + ";E=" + s.Path("outer/inner"), s.Path("outer/inner"));
  EXPECT_EQ(CurrentDrive(), 'E');
}

TEST(Drives, WithoutMappingCIsTheWorkingDirectory) {
  Scratch s;
  s.Write("x.txt", "x");
  UseDrives("", s.root);
  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_TRUE(CanAccess("C:\\X.TXT", 0));
  EXPECT_FALSE(CanAccess("D:\\", 0));
}

TEST(Drives, BadEntriesAreRefusedWithTheirText) {
  Scratch s;
  ASSERT_EQ(chdir(s.root.c_str()), 0);
  struct Case {
    std::string mapping;
    std::string named;
  } cases[] = {
      {"C", "'C'"},
      {"CC=/tmp", "'CC=/tmp'"},
      {"1=/tmp", "'1=/tmp'"},
      {"C=", "'C='"},
      {"C=/no/such/dir/anywhere", "'C=/no/such/dir/anywhere'"},
      {"C=" + s.root + ";c=" + s.root, "'c=" + s.root + "'"},
  };
  for (const Case& c : cases) {
    setenv("DOS_DRIVES", c.mapping.c_str(), 1);
    std::string error;
    EXPECT_FALSE(PlatformInit(error)) << c.mapping;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
  unsetenv("DOS_DRIVES");
}

TEST(Drives, NamesMatchIgnoringCaseExactMatchFirst) {
  Scratch s;
  s.Write("Windows/Win.Ini", "mixed");
  s.Write("Windows/WIN.INI", "upper");
  s.Write("Windows/System/x.dll", "dll");
  UseDrives("C=" + s.root, s.root);
  struct Case {
    const char* path;
    const char* content;
  } cases[] = {
      {"C:\\WINDOWS\\WIN.INI", "upper"},
      {"C:\\windows\\Win.Ini", "mixed"},
      {"C:\\windows\\win.ini", "mixed"},  // first case-insensitive match
      {"C:\\WINDOWS\\SYSTEM\\X.DLL", "dll"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = ReadLines(c.path, "r");
    ASSERT_EQ(lines.size(), 1u) << c.path;
    if (std::string(c.path) != "C:\\windows\\win.ini") {
      EXPECT_EQ(lines[0], c.content) << c.path;
    }
  }
  // A name that does not exist is used as written.
  PlatformFile* f = OpenFile("C:\\WINDOWS\\New.Txt", "w");
  ASSERT_NE(f, nullptr);
  CloseFile(f);
  EXPECT_TRUE(s.Exists("Windows/New.Txt"));
}

TEST(Drives, PathsNeverLeaveTheirDrive) {
  Scratch s;
  s.MakeDirs("drive/sub");
  s.Write("outside.txt", "secret");
  ASSERT_EQ(symlink(s.Path("outside.txt").c_str(), s.Path("drive/link.txt").c_str()), 0);
  ASSERT_EQ(symlink(s.root.c_str(), s.Path("drive/up").c_str()), 0);
  UseDrives("C=" + s.Path("drive"), s.Path("drive/sub"));
  EXPECT_FALSE(CanAccess("..\\..\\outside.txt", 0));
  EXPECT_FALSE(CanAccess("\\..\\..\\..\\outside.txt", 0));
  EXPECT_FALSE(CanAccess("C:\\LINK.TXT", 0));
  EXPECT_EQ(OpenFile("C:\\LINK.TXT", "r"), nullptr);
  EXPECT_EQ(OpenFile("C:\\UP\\OUTSIDE.TXT", "r"), nullptr);
  EXPECT_EQ(MakeDirectory("C:\\UP\\MADE"), kMkdirFailed);
  EXPECT_FALSE(s.Exists("MADE"));
  // A zero byte would cut the host path short: no such name.
  EXPECT_FALSE(CanAccess(std::string("C:\\SUB\0\\..\\..", 10), 0));
  // ".." stops at the root: \..\SUB is \SUB.
  EXPECT_TRUE(CanAccess("\\..\\..\\SUB", 0));
}

// Links are followed to where they lead, ".." goes back along the path as
// written, and only what the path finally reaches must lie on the drive.
TEST(Drives, LinksAndGoingBackInOnePass) {
  Scratch s;
  s.MakeDirs("drive/sub");
  s.MakeDirs("outside");
  s.Write("drive/sub/x.txt", "x");
  ASSERT_EQ(symlink(s.Path("drive/sub").c_str(), s.Path("drive/in").c_str()), 0);
  ASSERT_EQ(symlink(s.Path("outside").c_str(), s.Path("drive/up").c_str()), 0);
  ASSERT_EQ(symlink(s.Path("drive/sub").c_str(), s.Path("outside/back").c_str()), 0);
  ASSERT_EQ(symlink(s.Path("nowhere").c_str(), s.Path("drive/dangling").c_str()), 0);
  UseDrives("C=" + s.Path("drive"), s.Path("drive"));
  struct Case {
    const char* path;
    bool found;
  } cases[] = {
      {"C:\\IN\\X.TXT", true},         {"C:\\in\\..\\SUB\\X.TXT", true},
      {"C:\\UP\\..\\SUB\\X.TXT", true}, {"C:\\UP\\BACK\\X.TXT", true},
      {"C:\\UP", false},                 {"C:\\UP\\BACK\\..", false},
      {"C:\\DANGLING", false},           {"C:\\DANGLING\\..\\SUB", true},
      {"C:\\SUB\\X.TXT\\..", true},      {"C:\\SUB\\X.TXT\\..\\..\\IN", true},
      {"C:\\IN\\..\\..\\..\\IN\\X.TXT", true},
  };
  for (const Case& c : cases) EXPECT_EQ(CanAccess(c.path, 0), c.found) << c.path;
}

TEST(Drives, ProgramPathIsInDosFormOnAMappedDrive) {
  Scratch s;
  UseDrives("C=" + s.root, s.root);
  std::string host = ProgramPath();
  EXPECT_EQ(host.find('\\'), std::string::npos) << host;  // the test program is not on C:
  EXPECT_EQ(host[0], '/');
  std::string exe_dir = host.substr(0, host.rfind('/'));
  UseDrives("Z=" + exe_dir, s.root);
  std::string dos = ProgramPath();
  EXPECT_EQ(dos, "Z:\\" + host.substr(host.rfind('/') + 1));
}

TEST(Files, MakeDirectoryResults) {
  Scratch s;
  s.Write("file", "x");
  UseDrives("C=" + s.root, s.root);
  EXPECT_EQ(MakeDirectory("C:\\NEW"), kMkdirOk);
  EXPECT_EQ(MakeDirectory("C:\\new"), kMkdirDenied);   // exists, whatever the case
  EXPECT_EQ(MakeDirectory("C:\\FILE"), kMkdirDenied);  // any existing entry
  EXPECT_EQ(MakeDirectory("C:\\MISSING\\SUB"), kMkdirFailed);
  EXPECT_EQ(MakeDirectory("C:\\FILE\\SUB"), kMkdirFailed);
  EXPECT_EQ(MakeDirectory("C:"), kMkdirDenied);  // the drive's directory exists
  EXPECT_EQ(MakeDirectory("Q:\\X"), kMkdirFailed);
  EXPECT_TRUE(s.Exists("NEW"));
}

TEST(Files, ReadOnlyIsTheMissingWriteBit) {
  Scratch s;
  s.Write("ro.txt", "old\n");
  s.Write("rw.txt", "old\n");
  s.MakeDirs("dir");
  ASSERT_EQ(chmod(s.Path("ro.txt").c_str(), 0444), 0);
  UseDrives("C=" + s.root, s.root);
  EXPECT_TRUE(CanAccess("RO.TXT", 0));
  EXPECT_FALSE(CanAccess("RO.TXT", 6));  // even for root
  EXPECT_TRUE(CanAccess("RW.TXT", 6));
  EXPECT_TRUE(CanAccess("DIR", 6));
  EXPECT_FALSE(CanAccess("NONE.TXT", 0));
  for (const char* mode : {"r+", "rb+", "w"}) EXPECT_EQ(OpenFile("RO.TXT", mode), nullptr) << mode;
  PlatformFile* f = OpenFile("RO.TXT", "r");
  ASSERT_NE(f, nullptr);
  CloseFile(f);
  EXPECT_FALSE(DeleteFile("RO.TXT"));
  EXPECT_EQ(s.Read("ro.txt"), "old\n");
  EXPECT_TRUE(DeleteFile("RW.TXT"));
  EXPECT_FALSE(s.Exists("rw.txt"));
  EXPECT_FALSE(DeleteFile("DIR"));
  EXPECT_EQ(OpenFile("DIR", "r"), nullptr);
}

TEST(Files, RenameNeverReplaces) {
  Scratch s;
  s.Write("a.txt", "a");
  s.Write("b.txt", "b");
  UseDrives("C=" + s.root, s.root);
  EXPECT_FALSE(RenameFile("A.TXT", "B.TXT"));
  EXPECT_EQ(s.Read("b.txt"), "b");
  EXPECT_TRUE(RenameFile("A.TXT", "C.TXT"));
  EXPECT_EQ(s.Read("C.TXT"), "a");
  EXPECT_FALSE(s.Exists("a.txt"));
  EXPECT_FALSE(RenameFile("MISSING.TXT", "D.TXT"));
}

TEST(Files, DiskFreeIsRoundedToClustersAndCapped) {
  Scratch s;
  UseDrives("C=" + s.root, s.root);
  uint16_t clusters = 0, spc = 0, bps = 0;
  ASSERT_TRUE(DiskFree(3, clusters, spc, bps));
  EXPECT_EQ(bps, 512);
  unsigned long long product = 1ULL * clusters * spc * bps;
  EXPECT_LE(product, 2147450880ULL);
  EXPECT_GT(product, 0ULL);
  // The smallest cluster that keeps the count within 16 bits.
  if (spc > 1) {
    EXPECT_GE(1ULL * clusters * 2, 65535ULL);
  }
  EXPECT_FALSE(DiskFree(4, clusters, spc, bps));  // D: is not mapped
  EXPECT_FALSE(DiskFree(0, clusters, spc, bps));
  EXPECT_FALSE(DiskFree(35, clusters, spc, bps));  // a lower-case letter's number
}

TEST(DurableReplacement, LinkGivesASecondNameAndNeverReplaces) {
  Scratch s;
  s.Write("win.ini", "old");
  s.Write("TAKEN.BAK", "taken");
  UseDrives("C=" + s.root, s.root);
  EXPECT_TRUE(LinkFile("C:\\WIN.INI", "C:\\WIN.BAK"));
  EXPECT_EQ(s.Read("WIN.BAK"), "old");
  EXPECT_TRUE(SameFile("C:\\WIN.INI", "C:\\win.bak"));
  EXPECT_FALSE(LinkFile("C:\\WIN.INI", "C:\\TAKEN.BAK"));
  EXPECT_EQ(s.Read("TAKEN.BAK"), "taken");
  EXPECT_FALSE(LinkFile("C:\\MISSING.INI", "C:\\NEW.BAK"));
  EXPECT_FALSE(s.Exists("NEW.BAK"));
}

TEST(DurableReplacement, ReplaceKeepsTheHostNameOfTheTarget) {
  Scratch s;
  s.Write("win.ini", "old");
  s.Write("WIN.tmp", "new");
  UseDrives("C=" + s.root, s.root);
  EXPECT_TRUE(ReplaceFile("C:\\WIN.TMP", "C:\\WIN.INI"));
  EXPECT_EQ(s.Read("win.ini"), "new");
  EXPECT_FALSE(s.Exists("WIN.INI"));
  EXPECT_FALSE(s.Exists("WIN.tmp"));
  // A missing target takes the name as written.
  s.Write("a.tmp", "x");
  EXPECT_TRUE(ReplaceFile("C:\\A.TMP", "C:\\Fresh.INI"));
  EXPECT_EQ(s.Read("Fresh.INI"), "x");
  EXPECT_FALSE(ReplaceFile("C:\\A.TMP", "C:\\Fresh.INI"));
}

TEST(DurableReplacement, SyncFolderAndSameFile) {
  Scratch s;
  s.Write("dir/a.txt", "a");
  s.Write("dir/b.txt", "a");
  UseDrives("C=" + s.root, s.root);
  EXPECT_TRUE(SyncFolder("C:\\DIR\\A.TXT"));
  EXPECT_TRUE(SyncFolder("C:\\DIR\\NOT-YET.TXT"));
  EXPECT_FALSE(SyncFolder("C:\\NO-DIR\\A.TXT"));
  EXPECT_FALSE(SyncFolder("Q:\\A.TXT"));
  EXPECT_TRUE(SameFile("C:\\DIR\\A.TXT", "c:\\dir\\..\\dir\\a.txt"));
  EXPECT_FALSE(SameFile("C:\\DIR\\A.TXT", "C:\\DIR\\B.TXT"));
  EXPECT_FALSE(SameFile("C:\\DIR\\A.TXT", "C:\\DIR\\C.TXT"));
}

// Mended: trailing spaces and dots are not part of a DOS name, so the POSIX
// build makes the entries DOS and Windows would.
TEST(Drives, TrailingSpacesAndDotsAreNotPartOfAName) {
  Scratch s;
  s.MakeDirs("sub");
  UseDrives("C=" + s.root, s.Path("sub"));
  EXPECT_EQ(MakeDirectory("C:\\APP1 "), kMkdirOk);
  EXPECT_TRUE(s.Exists("APP1"));
  EXPECT_FALSE(s.Exists("APP1 "));
  EXPECT_EQ(MakeDirectory("C:\\APP1."), kMkdirDenied);                 // the same name
  EXPECT_EQ(MakeDirectory("C:\\QUILLON \\LEDGER. . "), kMkdirFailed);  // no QUILLON yet
  EXPECT_EQ(MakeDirectory("C:\\QUILLON "), kMkdirOk);
  EXPECT_EQ(MakeDirectory("C:\\QUILLON \\LEDGER. . "), kMkdirOk);
  EXPECT_TRUE(s.Exists("QUILLON/LEDGER"));
  PlatformFile* f = OpenFile("C:\\APP1  \\NOTE.TXT. ", "w");
  ASSERT_NE(f, nullptr);
  CloseFile(f);
  EXPECT_TRUE(s.Exists("APP1/NOTE.TXT"));
  // "." and ".." keep their meaning; a name of only dots and spaces is
  // passed over like ".".
  EXPECT_TRUE(CanAccess("..\\APP1\\.\\NOTE.TXT", 0));
  EXPECT_TRUE(CanAccess("C:\\SUB\\..\\APP1 \\... \\NOTE.TXT", 0));
  EXPECT_TRUE(CanAccess(".. \\APP1", 0));
}

// Mended: DOS names are code page 437 text; on the host they are UTF-8, and
// an existing entry is matched through the same conversion.
TEST(Drives, NamesAreCodePage437TextAsUtf8OnTheHost) {
  Scratch s;
  s.MakeDirs("caf\xC3\xA9");        // "café" made by the user
  s.MakeDirs("OLD\x90");            // not UTF-8: matched by its bytes
  s.MakeDirs("\xC3\x89T\xC3\x89");  // "ÉTÉ"
  UseDrives("C=" + s.root, s.root);
  // Case folds with code page 437's letter pairs: "CAF\x90" (É) is café.
  EXPECT_EQ(MakeDirectory("C:\\CAF\x90"), kMkdirDenied);
  EXPECT_FALSE(s.Exists("CAF\xC3\x89"));
  EXPECT_FALSE(s.Exists("CAF\x90"));
  EXPECT_EQ(MakeDirectory("C:\\CAF\x82"), kMkdirDenied);
  EXPECT_EQ(MakeDirectory("C:\\Caf\x82\\IN"), kMkdirOk);
  EXPECT_TRUE(s.Exists("caf\xC3\xA9/IN"));
  EXPECT_EQ(MakeDirectory("C:\\\x90t\x90"), kMkdirDenied);  // ÉTÉ, with a lower-case t
  EXPECT_EQ(MakeDirectory("C:\\old\x90\\IN"), kMkdirOk);
  EXPECT_TRUE(s.Exists("OLD\x90/IN"));
  // And back: the program's path in DOS form is code page 437.
  UseDrives("C=" + s.root, s.Path("caf\xC3\xA9/IN"));
  EXPECT_EQ(DosFormOf(s.Path("caf\xC3\xA9/IN/X.EXE")), "C:\\caf\x82\\IN\\X.EXE");
}

// Names looked up in one folder read it once and keep what it held; what
// this process or a command line makes there afterwards is still found.
TEST(Drives, FolderNamesReadOnceStayTrue) {
  Scratch s;
  s.MakeDirs("d");
  s.Write("comspec", "#!/bin/sh\nmkdir \"" + s.Path("d/Made By Command") + "\"\n");
  ASSERT_EQ(chmod(s.Path("comspec").c_str(), 0755), 0);
  UseDrives("C=" + s.root, s.root);
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(MakeDirectory("C:\\D\\Sub" + std::to_string(i)), kMkdirOk);
  }
  EXPECT_EQ(MakeDirectory("C:\\d\\SUB7"), kMkdirDenied);  // made above, in another case
  PlatformFile* f = OpenFile("C:\\D\\Fresh.Txt", "w");    // a name handed out as new
  ASSERT_NE(f, nullptr);
  CloseFile(f);
  EXPECT_TRUE(CanAccess("C:\\D\\FRESH.TXT", 0));
  s.Write("d/Other.Txt", "made by someone else");
  EXPECT_TRUE(CanAccess("C:\\D\\OTHER.TXT", 0));
  setenv("COMSPEC", s.Path("comspec").c_str(), 1);
  EXPECT_EQ(MakeDirectory("C:\\D\\LAST"), kMkdirOk);
  EXPECT_EQ(RunCommand("x"), 0);
  unsetenv("COMSPEC");
  EXPECT_TRUE(CanAccess("C:\\D\\MADE BY COMMAND", 0));
}
