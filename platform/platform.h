// System services of the installer: console, keyboard, cursor, drives,
// directories, files and the command processor. One implementation file per
// host platform is chosen at build time; nothing outside it knows the host.
//
// Paths given to these functions are DOS paths ("C:\APPS\X.TXT", "APPS\X",
// "\X"); the implementation maps drive letters to host locations.
#ifndef KIT_PLATFORM_H
#define KIT_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <string>

// Start-up of the platform layer: reads the drive mapping from the
// environment and takes note of the console. Returns true when ready; on
// false, `error` holds a one-line message for standard error.
bool PlatformInit(std::string& error);

// Restores the console (terminal modes) as it was at start. Safe to call more
// than once; also done on every way out of the program.
void PlatformShutdown();

// The program's own path as the system reports it: in DOS form (drive letter
// and backslashes) when it lies on a mapped drive, else as the host path.
std::string ProgramPath();

// The drives as mapped, for people to read: "A=/media/disk1;C=/srv/dosc",
// in the order they were listed.
std::string DescribeDrives();

// --- Console -------------------------------------------------------------

void ClearScreen();
// Writes the bytes; shown at once.
void PutText(const std::string& text);
// One key: its character code, 0 for a key without a character, -1 when the
// input has ended.
int ReadKey();
// One line without its line end. False when the input has ended.
bool ReadLine(std::string& line);
void GetCursor(int& row, int& column);
void SetCursor(int row, int column);

// --- Drives and directories ----------------------------------------------

// The current drive: an upper-case letter A to Z.
char CurrentDrive();

// Free space of drive number `drive` (1 = A): available clusters, sectors
// per cluster, bytes per sector. False for a drive that does not exist.
bool DiskFree(int drive, uint16_t& clusters, uint16_t& sectors_per_cluster,
              uint16_t& bytes_per_sector);

// MakeDirectory results.
enum { kMkdirOk = 1, kMkdirDenied = 0, kMkdirFailed = -1 };
// Creates one directory. kMkdirDenied is what an existing entry gives.
int MakeDirectory(const std::string& path);

// CanAccess modes: 0 exists, 6 exists and may be read and written.
bool CanAccess(const std::string& path, int mode);
// Never replaces: fails when `to` exists.
bool RenameFile(const std::string& from, const std::string& to);
bool DeleteFile(const std::string& path);

// Runs one command line through the command processor and waits for it.
// Its exit status, or -1 when no command processor could be started.
int RunCommand(const std::string& line);

// --- Files ---------------------------------------------------------------

struct PlatformFile;

// Modes: "r", "r+", "w" (text: CR LF on disk is one line feed in memory, a
// Ctrl-Z ends reading) and "rb+" (untranslated). Null when it cannot be
// opened; "r+", "rb+" and "w" refuse a read-only file.
PlatformFile* OpenFile(const std::string& path, const char* mode);
// Reads up to and including a line feed, at most `limit` - 1 characters
// (no limit when `limit` is 0). False at the end of the file.
bool ReadFileLine(PlatformFile* file, std::size_t limit, std::string& line);
bool WriteText(PlatformFile* file, const std::string& text);
bool WriteBytes(PlatformFile* file, const void* bytes, std::size_t count);
// True once a read or a write of the file went wrong: a read error is not
// the end of the file.
bool FileFailed(PlatformFile* file);
// Byte positions on disk, in every mode.
long TellFile(PlatformFile* file);
bool SeekFile(PlatformFile* file, long position);
// Passes over whole lines that need no look: each one's first byte is not
// marked in `wanted` and it ends in CR LF on disk, so that it reads back as
// it is written. Stops before any other line, a Ctrl-Z or the end. Returns
// the disk position reached (where it started when no line was passed).
long SkipPlainLines(PlatformFile* file, const bool wanted[256]);
// Writes `count` bytes of `from`, as they lie on disk from byte `position`
// on, to `to` at its current position, without translating them.
bool CopyBytes(PlatformFile* from, long position, long count, PlatformFile* to);
// Cuts the file at the current position: it ends where the last write ended.
bool TruncateFile(PlatformFile* file);
// Flushes and closes; false when the flush or the close failed.
bool CloseFile(PlatformFile* file);

// --- Durable replacement -------------------------------------------------

// Writes the file's buffered bytes and forces its data to the disk. False
// when either failed (the bytes may not all be on the disk).
bool SyncFile(PlatformFile* file);
// Gives the existing file `existing` the second name `link` (a hard link).
// Never replaces: fails when `link` exists, or when the host cannot link.
bool LinkFile(const std::string& existing, const std::string& link);
// Renames `from` to `to` in one step, replacing `to` when it exists, so that
// `to` names the old file or the new one at every moment. An existing `to`
// keeps its host name (its case as the host holds it).
bool ReplaceFile(const std::string& from, const std::string& to);
// Forces the entries of the folder that holds `path` (creations, renames,
// deletions) to the disk.
bool SyncFolder(const std::string& path);
// True when both paths name one and the same existing file.
bool SameFile(const std::string& a, const std::string& b);

// --- For tests -------------------------------------------------------------

// Sends console output to `output` and takes key presses and typed lines
// from `input` (consumed as it is read, one line per key or line, as from
// an answers file). Null for both restores the real console.
void ConsoleRedirect(std::string* output, std::string* input);

#endif
