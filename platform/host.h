// What a host file provides to the host-neutral platform files: host paths
// and handles in, small results out. Nothing here knows DOS; the host files
// (*-posix.cpp, *-win32.cpp) never call back into the neutral files (the
// code page 437 table of cp437.h excepted, which the Win32 files need to
// speak to the system in UTF-16, and ThrowOutOfMemory of out_of_memory.h,
// for a call that failed for want of memory: that is never "not there").
#ifndef KIT_PLATFORM_HOST_H
#define KIT_PLATFORM_HOST_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// --- Start-up ----------------------------------------------------------------

// The working directory, as an absolute host path; empty when unreadable.
std::string HostWorkingDirectory();
// The program file's own absolute, real host path; empty when unknown.
std::string HostProgramPath();

// --- Host paths --------------------------------------------------------------

// True when the host has drive letters of its own (Windows): a DOS path then
// goes to the system as it is, and no drive mapping is read.
bool HostHasDriveLetters();
// The system's own drive letters, in order ("CDZ"); empty on a host without
// drive letters.
std::string HostSystemDrives();

// The absolute path with every link resolved; empty when it does not exist.
std::string HostRealPath(const std::string& path);
// `path` made absolute against `base` when it is relative.
std::string HostAbsolute(const std::string& base, const std::string& path);
// `dir` and one more name.
std::string HostJoin(const std::string& dir, const std::string& name);
// Is `path` the folder `root` or inside it? Both absolute and real.
bool HostInside(const std::string& root, const std::string& path);
// The names that lead from `root` down to `path` (inside it).
std::vector<std::string> HostNamesBelow(const std::string& root, const std::string& path);

// --- Entries -----------------------------------------------------------------

struct HostEntry {
  bool exists = false;
  bool directory = false;
  bool link = false;  // lstat only: the name is a symbolic link
  bool regular = false;
  bool read_only = false;  // no write permission bit, or not writable by us
  bool readable = false;
  // Which entry it is and when it last changed; both 0 when the host cannot
  // tell. A folder read earlier holds the same names while these stay.
  unsigned long long identity = 0;
  long long changed = 0;
};

// The entry `path` names, links followed; `exists` false when none.
HostEntry HostLook(const std::string& path);
// The same without following a last link.
HostEntry HostLookHere(const std::string& path);

// --- Folders held open ---------------------------------------------------------
// A path is walked a name at a time from the folder already reached, so that
// a deep path costs the host one step per name, not one per name and level.

using HostFolder = std::intptr_t;
const HostFolder kNoFolder = -1;

// Opens folder `path`, or folder `name` of `dir` (a link there is not
// followed), for looking up names in it: kNoFolder when it is not a folder.
HostFolder HostOpenFolder(const std::string& path);
HostFolder HostOpenFolderAt(HostFolder dir, const std::string& name);
void HostCloseFolder(HostFolder dir);
// The entry `name` of `dir`, a last link not followed; the folder itself for
// an empty name. Only what the entry is: its kind, identity and change
// mark (no access is tried).
HostEntry HostLookAt(HostFolder dir, const std::string& name);
// The names in folder `dir` ("." and ".." too). False when it cannot be read.
bool HostListFolderAt(HostFolder dir, std::vector<std::string>& names);
// HostMakeFolder results: made, an entry of that name exists, other failure.
enum class HostMade { kMade, kExists, kFailed };
HostMade HostMakeFolder(const std::string& path);
// HostMakeFolder of `name` in `dir`.
HostMade HostMakeFolderAt(HostFolder dir, const std::string& name);
// Never replaces an existing `to`.
bool HostRenameNoReplace(const std::string& from, const std::string& to);
// Replaces `to` in one step when it exists.
bool HostRenameReplace(const std::string& from, const std::string& to);
bool HostRemove(const std::string& path);
// A second name for the file; never replaces.
bool HostHardLink(const std::string& existing, const std::string& link);
// Forces the entries of the folder that holds `path` to the disk.
bool HostSyncFolderOf(const std::string& path);
bool HostSameFile(const std::string& a, const std::string& b);
// Bytes free for this user on the file system holding `path`.
bool HostFreeBytes(const std::string& path, unsigned long long& bytes);

// --- Open files ----------------------------------------------------------------

using HostHandle = std::intptr_t;
const HostHandle kNoHandle = -1;

// Opens for reading and/or writing; `create` makes or empties the file.
HostHandle HostOpen(const std::string& path, bool read, bool write, bool create);
// Reads up to `size` bytes: the count, 0 at the end, -1 on error.
long HostRead(HostHandle h, char* data, std::size_t size);
// Reads at `position` without moving the handle; as HostRead.
long HostReadAt(HostHandle h, char* data, std::size_t size, long long position);
// Writes all bytes; the count written (short only on error).
std::size_t HostWrite(HostHandle h, const char* data, std::size_t size);
// Moves to byte `position`; the position reached, -1 on error.
long long HostSeek(HostHandle h, long long position);
bool HostTruncate(HostHandle h, long long size);
bool HostSync(HostHandle h);
bool HostClose(HostHandle h);
// Size of an open regular file; -1 when it is not one.
long long HostFileSize(HostHandle h);
// Makes a new file, open for writing only; fails when any entry has the
// name already (a link there is not followed).
HostHandle HostCreateNew(const std::string& path);
// The advisory lock of an open file, for this process alone among those that
// ask for it: 1 taken, 0 held by another, -1 when the host cannot lock it.
// It ends when the handle is closed.
int HostLock(HostHandle h);
// False when `path` names another file than the open `h`, or nothing.
bool HostStillNames(HostHandle h, const std::string& path);
void HostSleep(int milliseconds);
// True when a file may be replaced by a rename while it is open (POSIX);
// Windows refuses while any program has it open.
bool HostReplacesOpenFiles();
// True when some program has the file open, where the host can tell
// (Windows); false where it cannot.
bool HostInUse(const std::string& path);

// The work file that every way out removes: a signal's handler and the
// memory stop path, which may allocate nothing. Noted by its host path
// before it is made; removed (then forgotten), or forgotten once it has its
// final name.
void HostNoteWorkFile(const std::string& path);
void HostRemoveWorkFile();
void HostForgetWorkFile();

// Fast paths a host may offer; each may decline, and callers then do the
// plain work. Starts writing bytes [position, position + size) of the file
// to the disk without waiting for them (HostSync still waits for all).
void HostStartWriteBack(HostHandle h, long long position, long long size);
// Copies `count` bytes from `from` at `*position` to `to` at its position
// inside the kernel: bytes copied (and `*position` moved), 0 at the end of
// `from`, -1 when the host cannot.
long HostCopyRange(HostHandle from, long long* position, HostHandle to, std::size_t count);
// Takes the disk room for `size` bytes of the empty file at once, making it
// that long: the writes into it then cost the host much less. False, and the
// file left empty, when the host cannot.
bool HostReserve(HostHandle h, long long size);

// --- Console -------------------------------------------------------------------

// Takes note of the console at start: which standard handles are a terminal
// and whether it shows UTF-8; installs what restores it on every way out.
void HostConsoleStart(bool& in_terminal, bool& out_terminal, bool& utf8);
// Puts the terminal back as it was at start.
void HostConsoleStop();
// Writes all bytes to standard output.
void HostWriteOut(const char* data, std::size_t size);
// Reads standard input (not a terminal): a count, 0 at its end.
long HostReadIn(char* data, std::size_t size);
// The terminal proper: cleared, a raw key (0 for a key without a character,
// -1 at the end), an echoed line (false at the end), the cursor.
void HostTerminalClear();
int HostTerminalKey();
bool HostTerminalLine(std::string& line);
void HostTerminalGetCursor(int& row, int& column);
void HostTerminalSetCursor(int row, int column);

// --- Commands ------------------------------------------------------------------

// Starts the first of `programs` that can be started with the arguments
// "/c" and `line`, and waits for it: its exit status (128 + signal when a
// signal ended it), or -1 when none could be started.
int HostRunCommand(const std::vector<std::string>& programs, const std::string& line);
// From a signal's handler, as the installer ends: the running command, and
// all it started, ended too (nothing when none runs).
void HostEndCommand(int sig);

#endif
