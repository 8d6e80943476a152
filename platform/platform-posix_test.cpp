/*
 * Drives the platform layer through its DOS-path functions and checks the outcome on the host
 * side. A test typically lays out files in a Scratch folder, maps drives onto it with UseDrives,
 * calls the function with a DOS path, and then reads the result back through Scratch by its host
 * name. The mapping has to be set before any path is used, and a later UseDrives takes the place
 * of the earlier one. Environment variables and the console redirection outlast a single call, so
 * tests that change them put them back or clear them. The layout counts on a host file system that
 * tells upper from lower case.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/testing/scratch.h"

namespace {

// Reads a whole file through the platform layer, line by line.
std::vector<std::string> ReadLines(const std::string& path, const char* mode,
                                   std::size_t limit = 0) {
  std::vector<std::string> lines;
  PlatformFile* f = OpenFile(path, mode);
  EXPECT_NE(f, nullptr) << path;
  // EXPECT_NE lets the function go on after a failure, so a null file is turned away here before
  // it is read.
  if (!f) return lines;
  std::string line;
  while (ReadFileLine(f, limit, line)) lines.push_back(line);
  EXPECT_TRUE(CloseFile(f));
  return lines;
}

}  // namespace

// --- Drives -----------------------------------------------------------------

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
  // The walk starts in \WORK\DEEPER, `..` takes it back to \WORK, and `deeper` is then found again
  // from there.
  EXPECT_TRUE(CanAccess("..\\deeper\\HERE.TXT", 0));
  EXPECT_FALSE(CanAccess("\\here.txt", 0));    // from the root
  EXPECT_TRUE(CanAccess("a:readme.txt", 0));   // other drives start at their root
  EXPECT_TRUE(CanAccess("A:/README.TXT", 0));  // forward slashes separate too
  EXPECT_FALSE(CanAccess("B:\\", 0));          // a drive that is not mapped
  // A digit before the colon is refused as a drive; it is not taken for a file name in the current
  // directory.
  EXPECT_FALSE(CanAccess("1:\\", 0));
}

TEST(Drives, DeepestDriveHoldingTheWorkingDirectoryIsCurrent) {
  Scratch s;
  s.MakeDirs("outer/inner");
  // D: is listed first and holds the working directory too, so taking the first match would give
  // D; the deeper root has to win.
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
  // Each mapping has one entry to refuse, and `named` is that entry in quotes as the error must
  // show it. In the last one the letter C comes twice, differing only in case, and it is the
  // second entry that is named.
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
  // The variable belongs to the whole process and would otherwise still be set for the tests that
  // follow.
  unsetenv("DOS_DRIVES");
}

TEST(Drives, NamesMatchIgnoringCaseExactMatchFirst) {
  Scratch s;
  // Two names that differ only in case stand side by side, so an exact match can be told from one
  // that ignores case.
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
    // Both files match `win.ini` once case is ignored and neither matches exactly. Which is met
    // first depends on the order in which the host lists the folder, so for this path only the
    // single line is checked, not its text.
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
  // One link leads to a file outside the drive, the other to the folder above the drive's root.
  ASSERT_EQ(symlink(s.Path("outside.txt").c_str(), s.Path("drive/link.txt").c_str()), 0);
  ASSERT_EQ(symlink(s.root.c_str(), s.Path("drive/up").c_str()), 0);
  UseDrives("C=" + s.Path("drive"), s.Path("drive/sub"));
  // From \SUB the first `..` reaches the root and the second stays there, so outside.txt is looked
  // for in the root of C:, where there is none.
  EXPECT_FALSE(CanAccess("..\\..\\outside.txt", 0));
  EXPECT_FALSE(CanAccess("\\..\\..\\..\\outside.txt", 0));
  // The name itself is found on the drive, but what counts is where the link really leads, and
  // that is outside the root.
  EXPECT_FALSE(CanAccess("C:\\LINK.TXT", 0));
  EXPECT_EQ(OpenFile("C:\\LINK.TXT", "r"), nullptr);
  EXPECT_EQ(OpenFile("C:\\UP\\OUTSIDE.TXT", "r"), nullptr);
  EXPECT_EQ(MakeDirectory("C:\\UP\\MADE"), kMkdirFailed);
  // The refusal must come before the folder is made: a walk through the link would have put it
  // here, beside the drive's folder.
  EXPECT_FALSE(s.Exists("MADE"));
  // ".." stops at the root: \..\SUB is \SUB.
  EXPECT_TRUE(CanAccess("\\..\\..\\SUB", 0));
}

TEST(Drives, ProgramPathIsInDosFormOnAMappedDrive) {
  Scratch s;
  UseDrives("C=" + s.root, s.root);
  std::string host = ProgramPath();
  EXPECT_EQ(host.find('\\'), std::string::npos) << host;  // the test program is not on C:
  EXPECT_EQ(host[0], '/');
  std::string exe_dir = host.substr(0, host.rfind('/'));
  // With the program at /a/b/prog and Z: mapped to /a/b, the answer is Z:\prog: the folder becomes
  // the drive's root and the name keeps its case.
  UseDrives("Z=" + exe_dir, s.root);
  std::string dos = ProgramPath();
  EXPECT_EQ(dos, "Z:\\" + host.substr(host.rfind('/') + 1));
}

// --- Directories and files ----------------------------------------------------

TEST(Files, MakeDirectoryResults) {
  Scratch s;
  s.Write("file", "x");
  UseDrives("C=" + s.root, s.root);
  EXPECT_EQ(MakeDirectory("C:\\NEW"), kMkdirOk);
  EXPECT_EQ(MakeDirectory("C:\\new"), kMkdirDenied);   // exists, whatever the case
  EXPECT_EQ(MakeDirectory("C:\\FILE"), kMkdirDenied);  // any existing entry
  // Only one level is made at a time. A missing parent, or a file in the parent's place as on the
  // next line, gives "failed", which callers can tell from the "denied" of an entry that already
  // exists.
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
  // Mode 0 asks only whether the entry exists, mode 6 whether it may be read and written. The
  // superuser passes the system's own access check whatever the permission bits say, so the bits
  // themselves have to be looked at.
  EXPECT_TRUE(CanAccess("RO.TXT", 0));
  EXPECT_FALSE(CanAccess("RO.TXT", 6));  // even for root
  EXPECT_TRUE(CanAccess("RW.TXT", 6));
  EXPECT_TRUE(CanAccess("DIR", 6));
  EXPECT_FALSE(CanAccess("NONE.TXT", 0));
  for (const char* mode : {"r+", "rb+", "w"}) EXPECT_EQ(OpenFile("RO.TXT", mode), nullptr) << mode;
  PlatformFile* f = OpenFile("RO.TXT", "r");
  ASSERT_NE(f, nullptr);
  CloseFile(f);
  // POSIX decides a removal by the rights on the folder, not on the file, so a plain unlink would
  // succeed here; the read-only check has to come first.
  EXPECT_FALSE(DeleteFile("RO.TXT"));
  // The refused "w" must not have emptied the file on its way to failing.
  EXPECT_EQ(s.Read("ro.txt"), "old\n");
  EXPECT_TRUE(DeleteFile("RW.TXT"));
  EXPECT_FALSE(s.Exists("rw.txt"));
  EXPECT_FALSE(DeleteFile("DIR"));
  // POSIX allows a folder to be opened for reading, so the refusal has to be made by the layer
  // itself.
  EXPECT_EQ(OpenFile("DIR", "r"), nullptr);
}

TEST(Files, RenameNeverReplaces) {
  Scratch s;
  s.Write("a.txt", "a");
  s.Write("b.txt", "b");
  UseDrives("C=" + s.root, s.root);
  // A plain POSIX rename would silently replace B.TXT; here the existing target must make the call
  // fail and keep its contents.
  EXPECT_FALSE(RenameFile("A.TXT", "B.TXT"));
  EXPECT_EQ(s.Read("b.txt"), "b");
  EXPECT_TRUE(RenameFile("A.TXT", "C.TXT"));
  EXPECT_EQ(s.Read("C.TXT"), "a");
  EXPECT_FALSE(s.Exists("a.txt"));
  EXPECT_FALSE(RenameFile("MISSING.TXT", "D.TXT"));
}

TEST(Files, TextModeTranslatesLineEndsAndStopsAtCtrlZ) {
  Scratch s;
  // The literal is split after \x1a because a hex escape takes in every hex digit that follows,
  // and the `a` of "after" is one.
  s.Write("t.txt",
          "one\r\ntwo\nthree\rx\r\n\r\nlast\x1a"
          "after\r\n");
  UseDrives("C=" + s.root, s.root);
  // Only CR LF becomes a line feed: the bare CR in the third line stays, the bare LF ends the
  // second, and Ctrl-Z ends the file, leaving "last" without a line end.
  std::vector<std::string> want = {"one\n", "two\n", "three\rx\n", "\n", "last"};
  EXPECT_EQ(ReadLines("T.TXT", "r"), want);
  EXPECT_EQ(ReadLines("T.TXT", "r", 256), want);
  // Binary mode hands over the bytes as they are: CR LF stays two characters and Ctrl-Z is
  // ordinary data.
  EXPECT_EQ(ReadLines("T.TXT", "rb+"),
            (std::vector<std::string>{"one\r\n", "two\n", "three\rx\r\n", "\r\n",
                                      "last\x1a"
                                      "after\r\n"}));
  // At most limit - 1 characters; CR LF counts as one.
  EXPECT_EQ(
      ReadLines("T.TXT", "r", 4),
      (std::vector<std::string>{"one", "\n", "two", "\n", "thr", "ee\r", "x\n", "\n", "las", "t"}));

  PlatformFile* w = OpenFile("OUT.TXT", "w");
  ASSERT_NE(w, nullptr);
  // Each line feed goes out as CR LF, so these four characters take six bytes on disk; closing
  // adds no line end after the "c".
  EXPECT_TRUE(WriteText(w, "a\nb\n"));
  EXPECT_TRUE(WriteText(w, "c"));
  EXPECT_TRUE(CloseFile(w));
  EXPECT_EQ(s.Read("OUT.TXT"), "a\r\nb\r\nc");
}

TEST(Files, LongLinesAreReadWholeAcrossBuffers) {
  Scratch s;
  // With a limit of 0 nothing bounds the length, so all 200000 letters must come back as one line,
  // joined without a gap.
  std::string big(200000, 'k');
  s.Write("big.ini", big + "\r\n" + "tail\r\n");
  UseDrives("C=" + s.root, s.root);
  EXPECT_EQ(ReadLines("BIG.INI", "r"), (std::vector<std::string>{big + "\n", "tail\n"}));
}

TEST(Files, PositionsAreDiskOffsets) {
  Scratch s;
  s.Write("p.txt", "ab\r\ncd\r\nef\r\n");
  UseDrives("C=" + s.root, s.root);
  PlatformFile* f = OpenFile("P.TXT", "r+");
  ASSERT_NE(f, nullptr);
  std::string line;
  EXPECT_EQ(TellFile(f), 0);
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  long second = TellFile(f);
  // The line came back as three characters, "ab\n", but takes four bytes on disk, and it is disk
  // bytes that are counted.
  EXPECT_EQ(second, 4);
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  EXPECT_EQ(TellFile(f), 8);
  ASSERT_TRUE(SeekFile(f, second));
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  EXPECT_EQ(line, "cd\n");  // read again after moving back
  // A write lands at the logical position, after the line just read.
  EXPECT_TRUE(WriteText(f, "XY\n"));
  // "XY\n" goes out as four bytes from offset 8, exactly over "ef\r\n", so the position is 12 and
  // the size is unchanged.
  EXPECT_EQ(TellFile(f), 12);
  EXPECT_TRUE(CloseFile(f));
  EXPECT_EQ(s.Read("p.txt"), "ab\r\ncd\r\nXY\r\n");

  PlatformFile* w = OpenFile("W.TXT", "w");
  ASSERT_NE(w, nullptr);
  WriteText(w, "first\nsecond\n");
  long at = TellFile(w);
  // "first\r\n" is 7 bytes and "second\r\n" is 8; the count takes in the CRs added in writing.
  EXPECT_EQ(at, 15);
  WriteText(w, "a much longer third line\n");
  // The longer line ran from 15 to 41. Writing "3\r\n" over its start ends at 18, and without the
  // truncation the other 23 bytes would stay behind it.
  ASSERT_TRUE(SeekFile(w, at));
  WriteText(w, "3\n");
  EXPECT_TRUE(TruncateFile(w));  // the file ends where the last write ended
  EXPECT_TRUE(CloseFile(w));
  EXPECT_EQ(s.Read("W.TXT"), "first\r\nsecond\r\n3\r\n");
}

TEST(Files, BinaryUpdateWritesBytesInPlace) {
  Scratch s;
  s.Write("f.pif", std::string(10, '.'));
  UseDrives("C=" + s.root, s.root);
  PlatformFile* f = OpenFile("F.PIF", "rb+");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(SeekFile(f, 3));
  // The length is passed because the data holds a zero byte. The line feed must stay one byte, so
  // offsets 3 to 6 change and three dots remain on either side.
  EXPECT_TRUE(WriteBytes(f, "a\nb\0", 4));
  EXPECT_TRUE(CloseFile(f));
  EXPECT_EQ(s.Read("f.pif"), std::string("...a\nb\0...", 10));
}

TEST(Files, DiskFreeIsRoundedToClustersAndCapped) {
  Scratch s;
  UseDrives("C=" + s.root, s.root);
  uint16_t clusters = 0, spc = 0, bps = 0;
  // Drives are numbered from 1 for A:, so 3 is C:.
  ASSERT_TRUE(DiskFree(3, clusters, spc, bps));
  EXPECT_EQ(bps, 512);
  // 1ULL makes the multiplication 64 bits wide, so a result over the cap shows up as such instead
  // of overflowing an int.
  unsigned long long product = 1ULL * clusters * spc * bps;
  // The cap is 65535 clusters of 64 sectors of 512 bytes: 65535 * 32768 = 2147450880, just under 2
  // GB.
  EXPECT_LE(product, 2147450880ULL);
  EXPECT_GT(product, 0ULL);
  // The smallest cluster that keeps the count within 16 bits.
  if (spc > 1) {
    // Clusters of half the size would double the count. 40000 clusters of two sectors pass, as
    // 80000 would not fit 16 bits; 20000 would fail, since one-sector clusters would have done.
    EXPECT_GE(1ULL * clusters * 2, 65535ULL);
  }
  EXPECT_FALSE(DiskFree(4, clusters, spc, bps));  // D: is not mapped
  // 0 is not taken to mean the current drive.
  EXPECT_FALSE(DiskFree(0, clusters, spc, bps));
  // 'c' - 'A' + 1 is 35, the number a caller gets by forgetting to raise the letter to upper case.
  EXPECT_FALSE(DiskFree(35, clusters, spc, bps));  // a lower-case letter's number
}

// --- Commands -------------------------------------------------------------------

TEST(Commands, ComspecGetsSlashCAndTheLineAsOneArgument) {
  Scratch s;
  // The script writes its argument count and then each argument, every one followed by a bar, to a
  // file beside itself, and ends with a status that is easy to recognise.
  s.Write("rec.sh",
          "#!/bin/sh\n"
          "printf '%s|' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.txt\"\n"
          "exit 7\n");
  ASSERT_EQ(chmod(s.Path("rec.sh").c_str(), 0755), 0);
  UseDrives("C=" + s.root, s.root);
  setenv("COMSPEC", s.Path("rec.sh").c_str(), 1);
  // Quotes, the ampersand and $HOME must reach the script untouched, which shows that no shell
  // reads the line on the way; the script's exit status comes back as the result.
  EXPECT_EQ(RunCommand("copy A:\\X.TXT \"C:\\my dir\" & echo $HOME"), 7);
  EXPECT_EQ(s.Read("args.txt"), "2|/c|copy A:\\X.TXT \"C:\\my dir\" & echo $HOME|");

  // Without a usable COMSPEC: command.com through PATH.
  s.Write("bin/command.com", "#!/bin/sh\nexit 3\n");
  ASSERT_EQ(chmod(s.Path("bin/command.com").c_str(), 0755), 0);
  // Copied into a string at once, since the setenv below may invalidate what getenv points to.
  std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (s.Path("bin") + ":" + old_path).c_str(), 1);
  // A COMSPEC that names nothing must fall through to command.com just as an unset one does, two
  // lines further down.
  setenv("COMSPEC", s.Path("missing.exe").c_str(), 1);
  EXPECT_EQ(RunCommand("x"), 3);
  unsetenv("COMSPEC");
  EXPECT_EQ(RunCommand("x"), 3);
  // Neither can be started.
  setenv("PATH", "/nonexistent", 1);
  EXPECT_EQ(RunCommand("x"), -1);
  // The search path is put back for whatever runs later in this process.
  setenv("PATH", old_path.c_str(), 1);
}

// --- Console without a terminal ----------------------------------------------

TEST(Console, AnswersFileGivesOneKeyOrLinePerLine) {
  std::string out;
  std::string in = "yes\r\n\n  spaced  \r\n" + std::string(300, 'L') + "\nlast";
  ConsoleRedirect(&out, &in);
  // One key uses up its whole line: the "es" is dropped, and the next key comes from the empty
  // line after it.
  EXPECT_EQ(ReadKey(), 'y');  // the first byte of the line
  EXPECT_EQ(ReadKey(), 13);   // an empty line is Enter
  std::string line;
  EXPECT_TRUE(ReadLine(line));
  EXPECT_EQ(line, "  spaced  ");
  EXPECT_TRUE(ReadLine(line));
  EXPECT_EQ(line, std::string(255, 'L'));  // cut to 255
  // The 45 letters cut from the line before are gone; they do not turn up as a line of their own.
  EXPECT_TRUE(ReadLine(line));
  EXPECT_EQ(line, "last");  // a last line without its end
  // At the end of the answers a line reports false and a key -1, so neither can be mistaken for an
  // empty line.
  EXPECT_FALSE(ReadLine(line));
  EXPECT_EQ(ReadKey(), -1);
  ClearScreen();
  int row = -5, col = -5;
  GetCursor(row, col);
  SetCursor(3, 4);
  PutText("\xDA\n");
  // The redirection was given pointers to this test's own strings, so it is ended before they go
  // out of scope.
  ConsoleRedirect(nullptr, nullptr);
  // Clearing the screen shows as a form feed, the cursor calls leave no trace, and the line feed
  // is not turned into CR LF.
  EXPECT_EQ(out, "\f\xDA\n");  // nothing echoed; bytes unchanged
}

// --- Durable replacement ------------------------------------------------------

TEST(DurableReplacement, LinkGivesASecondNameAndNeverReplaces) {
  Scratch s;
  s.Write("win.ini", "old");
  s.Write("TAKEN.BAK", "taken");
  UseDrives("C=" + s.root, s.root);
  EXPECT_TRUE(LinkFile("C:\\WIN.INI", "C:\\WIN.BAK"));
  EXPECT_EQ(s.Read("WIN.BAK"), "old");
  // Both names lead to one file, so this was a second name and not a copy.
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
  // The target was found as win.ini, ignoring case, and keeps that host name; the spelling in the
  // call must not make a second entry beside it.
  EXPECT_FALSE(s.Exists("WIN.INI"));
  EXPECT_FALSE(s.Exists("WIN.tmp"));
  // A missing target takes the name as written.
  s.Write("a.tmp", "x");
  EXPECT_TRUE(ReplaceFile("C:\\A.TMP", "C:\\Fresh.INI"));
  EXPECT_EQ(s.Read("Fresh.INI"), "x");
  // The first replacement used up A.TMP, so there is nothing left to put in place.
  EXPECT_FALSE(ReplaceFile("C:\\A.TMP", "C:\\Fresh.INI"));
}

TEST(DurableReplacement, SyncFileWritesBufferedBytes) {
  Scratch s;
  UseDrives("C=" + s.root, s.root);
  PlatformFile* f = OpenFile("C:\\OUT.TXT", "w");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(WriteText(f, "a\nb"));
  EXPECT_TRUE(SyncFile(f));
  // Synced bytes are in the file before it is closed.
  EXPECT_EQ(s.Read("OUT.TXT"), "a\r\nb");
  EXPECT_TRUE(CloseFile(f));
  // A null file is answered with false.
  EXPECT_FALSE(SyncFile(nullptr));
}

TEST(DurableReplacement, SyncFolderAndSameFile) {
  Scratch s;
  s.Write("dir/a.txt", "a");
  s.Write("dir/b.txt", "a");
  UseDrives("C=" + s.root, s.root);
  EXPECT_TRUE(SyncFolder("C:\\DIR\\A.TXT"));
  // Only the folder has to exist, not the entry named in it.
  EXPECT_TRUE(SyncFolder("C:\\DIR\\NOT-YET.TXT"));
  EXPECT_FALSE(SyncFolder("C:\\NO-DIR\\A.TXT"));
  EXPECT_FALSE(SyncFolder("Q:\\A.TXT"));
  // Two spellings of one path are the same file; below, equal contents do not make two files the
  // same, and a missing file is the same as none.
  EXPECT_TRUE(SameFile("C:\\DIR\\A.TXT", "c:\\dir\\..\\dir\\a.txt"));
  EXPECT_FALSE(SameFile("C:\\DIR\\A.TXT", "C:\\DIR\\B.TXT"));
  EXPECT_FALSE(SameFile("C:\\DIR\\A.TXT", "C:\\DIR\\C.TXT"));
}

TEST(Files, LargeFilesReadAndUpdateLikeSmallOnes) {
  // Large files are read through a map; what a caller sees must not change.
  Scratch s;
  std::string disk, lf;
  std::vector<std::string> want;
  for (int i = 0;; ++i) {
    // Every seventh line holds a bare CR, which must survive, and every third ends in a bare LF
    // instead of CR LF, so the large-file path meets each kind of line end many times.
    std::string text = "line " + std::to_string(i) + (i % 7 == 0 ? "\rcr" : "");
    const char* end = i % 3 == 0 ? "\n" : "\r\n";
    // Lines are added until the text passes 3 MiB; then comes a last line cut off by Ctrl-Z, whose
    // hidden rest must not be read.
    if (disk.size() > (3u << 20)) {
      disk +=
          "tail\x1a"
          "hidden\r\n";
      want.push_back("tail");
      break;
    }
    disk += text + end;
    want.push_back(text + "\n");
  }
  s.Write("big.txt", disk);
  UseDrives("C=" + s.root, s.root);
  EXPECT_EQ(ReadLines("BIG.TXT", "r"), want);
  EXPECT_EQ(ReadLines("BIG.TXT", "r+", 300), want);  // lines are short: the limit cuts none

  PlatformFile* f = OpenFile("BIG.TXT", "r+");
  ASSERT_NE(f, nullptr);
  std::string line;
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  long second = TellFile(f);
  EXPECT_EQ(second, 10);  // "line 0\rcr\n" on disk
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  ASSERT_TRUE(SeekFile(f, second));
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  EXPECT_EQ(line, want[1]);
  EXPECT_TRUE(WriteText(f, "X\n"));  // a write after reading lands after the line
  // Reading goes on from where the write ended, in the middle of the old third line.
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  EXPECT_TRUE(CloseFile(f));
  std::string after = s.Read("big.txt");
  EXPECT_EQ(after.substr(0, 21), "line 0\rcr\nline 1\r\nX\r\n");
  EXPECT_EQ(after.size(), disk.size());
}

TEST(Files, AReadErrorIsNotTheEndOfTheFile) {
  // Reading this process's memory file from its start fails with an I/O
  // error: the reader must say so, not report an ordinary end.
  UseDrives("P=/proc/self", "/");
  PlatformFile* f = OpenFile("P:\\MEM", "r");
  ASSERT_NE(f, nullptr);
  std::string line;
  EXPECT_FALSE(ReadFileLine(f, 0, line));
  // ReadFileLine gives false both at the end and on an error; only FileFailed tells them apart.
  // The second half of the test reads an ordinary file to its end to show the other answer.
  EXPECT_TRUE(FileFailed(f));
  CloseFile(f);

  Scratch s;
  s.Write("ok.txt", "a\r\n");
  UseDrives("C=" + s.root, s.root);
  PlatformFile* g = OpenFile("OK.TXT", "r");
  ASSERT_NE(g, nullptr);
  while (ReadFileLine(g, 0, line)) {
  }
  EXPECT_FALSE(FileFailed(g));
  EXPECT_TRUE(CloseFile(g));
}

TEST(Files, SkipPlainLinesStopsWhereALineNeedsALook) {
  // A table indexed by byte value, in which only the opening bracket is marked as wanted.
  bool wanted[256] = {};
  wanted[static_cast<unsigned char>('[')] = true;
  for (std::size_t pad : {std::size_t{0}, std::size_t{3} << 20}) {  // read, and mapped
    SCOPED_TRACE(pad);
    Scratch s;
    std::string head(pad, 'x');
    // The padding is broken into short CR LF lines. With no padding neither this loop nor the
    // replacement below does anything; there, pad - 2 would wrap round.
    for (std::size_t i = 60; i < pad; i += 60) head[i] = '\r', head[i + 1] = '\n';
    // The padding must end with a line end, or the first line under test would be joined to its
    // last x's.
    if (pad) head.replace(pad - 2, 2, "\r\n");
    s.Write("f.ini", head +
                         "a=1\r\nb=2\r\n[x]\r\nc\nd\r\n\x1a"
                         "e\r\n");
    UseDrives("C=" + s.root, s.root);
    PlatformFile* f = OpenFile("F.INI", "r");
    ASSERT_NE(f, nullptr);
    long p = static_cast<long>(pad);
    // "a=1\r\n" and "b=2\r\n" are five bytes each, hence 10 past the padding.
    EXPECT_EQ(SkipPlainLines(f, wanted), p + 10);  // up to the header
    std::string line;
    ASSERT_TRUE(ReadFileLine(f, 0, line));
    EXPECT_EQ(line, "[x]\n");
    // The header's five bytes lead to 15, where "c\n" stops the skipping at once.
    EXPECT_EQ(SkipPlainLines(f, wanted), p + 15);  // a bare line feed needs a look
    ASSERT_TRUE(ReadFileLine(f, 0, line));
    EXPECT_EQ(line, "c\n");
    // "c\n" takes 15 to 17, and the plain "d\r\n" is skipped to 20.
    EXPECT_EQ(SkipPlainLines(f, wanted), p + 20);  // and so does the Ctrl-Z
    // Ctrl-Z ends the text, so the "e" after it is never returned.
    EXPECT_FALSE(ReadFileLine(f, 0, line));
    EXPECT_TRUE(CloseFile(f));
  }
}
