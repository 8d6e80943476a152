// The Win32 host files as a Windows user meets them: the system's own
// drives, names in code page 437 through the wide calls, the DOS file rules
// from the attributes, and cmd.exe given the line as it was written.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/command.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/testing/scratch.h"

namespace {

bool WideExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring WideRoot(const Scratch& s) { return std::wstring(s.root.begin(), s.root.end()); }

void WriteFile(const std::string& dos, const std::string& text) {
  PlatformFile* f = OpenFile(dos, "w");
  ASSERT_NE(f, nullptr) << dos;
  EXPECT_TRUE(WriteText(f, text));
  EXPECT_TRUE(CloseFile(f));
}

TEST(WindowsHost, DosPathsGoToTheSystemAsTheyAre) {
  Scratch s;
  // A mapping that the POSIX build would refuse is not even read.
  UseDrives("Q=/no/such/place", s.root);
  EXPECT_EQ(CurrentDrive(), s.root[0] & ~0x20);
  EXPECT_EQ(MakeFolder("SUB"), MkdirResult::kMade);
  WriteFile("SUB\\F.TXT", "x\n");
  EXPECT_EQ(s.Read("SUB/F.TXT"), "x\r\n");
  std::string absolute = s.root + "\\SUB\\F.TXT";
  EXPECT_TRUE(CanAccess(absolute, Access::kReadWrite));
  EXPECT_TRUE(CanAccess("sub/f.txt", Access::kExists));  // the system ignores case
  std::string exe = ProgramPath();
  ASSERT_GT(exe.size(), 4u);
  EXPECT_EQ(exe[1], ':') << exe;
  EXPECT_EQ(exe.substr(exe.size() - 4), ".exe") << exe;
}

TEST(WindowsHost, NamesAreCodePage437Text) {
  Scratch s;
  UseDrives("", s.root);
  // 0x90 is É in code page 437; through the ANSI code page it would be
  // another letter.
  EXPECT_EQ(MakeFolder("\x90T\x90"), MkdirResult::kMade);
  WriteFile("\x90T\x90\\CAF\x90.TXT", "");
  EXPECT_TRUE(WideExists(WideRoot(s) + L"\\\u00c9T\u00c9\\CAF\u00c9.TXT"));
  // A name the system made is found by its code page 437 spelling.
  HANDLE h = CreateFileW((WideRoot(s) + L"\\\u00e9t\u00e9.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(CanAccess("\x82t\x82.txt", Access::kReadWrite));
}

TEST(WindowsHost, DosFileRules) {
  Scratch s;
  UseDrives("", s.root);
  EXPECT_EQ(MakeFolder("D"), MkdirResult::kMade);
  EXPECT_EQ(MakeFolder("D"), MkdirResult::kDenied);  // what directory trees accept
  WriteFile("F", "f");
  EXPECT_EQ(MakeFolder("F"), MkdirResult::kDenied);

  // The read-only attribute: fails mode 6, not opened for writing, kept.
  WriteFile("RO.TXT", "keep");
  ASSERT_TRUE(SetFileAttributesW((WideRoot(s) + L"\\RO.TXT").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(CanAccess("RO.TXT", Access::kExists));
  EXPECT_FALSE(CanAccess("RO.TXT", Access::kReadWrite));
  EXPECT_EQ(OpenFile("RO.TXT", "r+"), nullptr);
  EXPECT_EQ(OpenFile("RO.TXT", "w"), nullptr);
  EXPECT_FALSE(RemoveFile("RO.TXT"));
  EXPECT_EQ(s.Read("RO.TXT"), "keep");
  SetFileAttributesW((WideRoot(s) + L"\\RO.TXT").c_str(), FILE_ATTRIBUTE_NORMAL);

  // A rename never replaces; the durable replacement does, and the file it
  // replaces keeps its name as the folder holds it.
  WriteFile("A.TXT", "a");
  WriteFile("B.TXT", "b");
  EXPECT_FALSE(RenameFile("A.TXT", "B.TXT"));
  EXPECT_EQ(s.Read("B.TXT"), "b");
  EXPECT_TRUE(RenameFile("A.TXT", "C.TXT"));
  EXPECT_FALSE(CanAccess("A.TXT", Access::kExists));
  s.Write("win.ini", "old");
  EXPECT_TRUE(LinkFile("WIN.INI", "WIN.BAK"));
  EXPECT_TRUE(SameFile("WIN.INI", "WIN.BAK"));
  EXPECT_FALSE(LinkFile("C.TXT", "WIN.BAK"));  // never replaces
  EXPECT_TRUE(RenameOver("C.TXT", "WIN.INI"));
  EXPECT_EQ(s.Read("win.ini"), "a");
  EXPECT_EQ(s.Read("WIN.BAK"), "old");
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((WideRoot(s) + L"\\WIN.INI").c_str(), &found);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FindClose(h);
  EXPECT_EQ(std::wstring(found.cFileName), L"win.ini");
  EXPECT_TRUE(SyncFolder("WIN.INI"));
}

TEST(WindowsHost, FreeSpaceInSixteenBitFigures) {
  Scratch s;
  UseDrives("", s.root);
  uint16_t clusters = 0, spc = 0, bps = 0;
  ASSERT_TRUE(DiskFree(CurrentDrive() - 'A' + 1, clusters, spc, bps));
  EXPECT_EQ(bps, 512);
  EXPECT_LE(static_cast<unsigned long long>(clusters) * spc * bps, 2147450880ULL);
  // A letter the system has no drive for.
  char missing = 0;
  DWORD drives = GetLogicalDrives();
  for (char d = 'Q'; d >= 'D' && !missing; --d) {
    if (!(drives & (1u << (d - 'A')))) missing = d;
  }
  ASSERT_NE(missing, 0);
  EXPECT_FALSE(DiskFree(missing - 'A' + 1, clusters, spc, bps));
}

// The log's drives line names the system's drives, C: among them.
TEST(WindowsHost, TheDrivesAreTheSystemsOwn) {
  Scratch s;
  UseDrives("", s.root);
  const std::string described = DescribeDrives();
  std::string want;
  DWORD drives = GetLogicalDrives();
  for (char d = 'A'; d <= 'Z'; ++d) {
    if (drives & (1u << (d - 'A'))) want += (want.empty() ? "" : ";") + std::string(1, d) + ":";
  }
  EXPECT_EQ(described, want + " (the system's own)");
  EXPECT_NE(described.find("C:"), std::string::npos);
}

TEST(WindowsHost, CmdGetsTheLineAsWritten) {
  Scratch s;
  UseDrives("", s.root);
  wchar_t system[MAX_PATH];
  UINT n = GetSystemDirectoryW(system, MAX_PATH);
  std::string cmd;
  for (UINT i = 0; i < n; ++i) cmd += static_cast<char>(system[i]);
  cmd += "\\cmd.exe";
  _putenv_s("COMSPEC", cmd.c_str());
  EXPECT_EQ(RunCommand("exit 7"), 7);
  // Quotes inside the line, and a line that starts with one: cmd drops a
  // first and last quote unless the installer guards them.
  EXPECT_EQ(RunCommand("echo \"a b\" & echo c>OUT1.TXT"), 0);
  EXPECT_EQ(s.Read("OUT1.TXT"), "c\r\n");
  EXPECT_EQ(RunCommand("\"" + cmd + "\" /c echo \"x y\">OUT2.TXT"), 0);
  EXPECT_EQ(s.Read("OUT2.TXT"), "\"x y\"\r\n");
  // Neither COMSPEC nor command.com on PATH: not started.
  _putenv_s("COMSPEC", (s.root + "\\none.exe").c_str());
  std::string path = getenv("PATH") ? getenv("PATH") : "";
  _putenv_s("PATH", s.root.c_str());
  EXPECT_EQ(RunCommand("exit 3"), -1);
  _putenv_s("PATH", path.c_str());
  _putenv_s("COMSPEC", "");
}

}  // namespace
