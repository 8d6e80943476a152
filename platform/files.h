// Buffered files, as the C library of DOS kept them: text mode turns CR LF on
// disk into one line feed and stops reading at a Ctrl-Z; positions are disk
// offsets in every mode.
#ifndef KIT_PLATFORM_FILES_H
#define KIT_PLATFORM_FILES_H

#include <cstddef>
#include <string>

struct PlatformFile;

// Modes: "r", "r+", "w" (text: CR LF on disk is one line feed in memory, a
// Ctrl-Z ends reading) and "rb+" (untranslated). Null when it cannot be
// opened; "r+", "rb+" and "w" refuse a read-only file, and every mode
// refuses what is not a plain file (a folder, a pipe, a device).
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
// Byte positions are 64-bit on every host: a file of any size.
long long TellFile(PlatformFile* file);
bool SeekFile(PlatformFile* file, long long position);
// Flushes and closes; false when the flush or the close failed.
bool CloseFile(PlatformFile* file);

// --- For copying large files quickly and durably --------------------------------

// Passes over whole lines that need no look: each one's first byte is not
// marked in `wanted` and it ends in CR LF on disk, so that it reads back as
// it is written. Stops before any other line, a line longer than the read
// buffer, a Ctrl-Z or the end, and once it has passed `most` bytes or more
// (0: no bound). With `ahead_ended` it also stops at the end of the bytes
// read ahead once it has passed any, and sets it: those bytes are still
// there for CopyBytes to take, and the next read reads more. Returns the
// disk position reached (where it started when no line was passed).
long long SkipPlainLines(PlatformFile* file, const bool wanted[256], long long most = 0,
                         bool* ahead_ended = nullptr);
// Writes `count` bytes of `from`, as they lie on disk from byte `position`
// on, to `to` at its current position, without translating them. Bytes
// still in the read-ahead go through the write buffer, others are copied
// by the host.
bool CopyBytes(PlatformFile* from, long long position, long long count, PlatformFile* to);
// The file's size on disk (bytes still buffered not counted); -1 when it
// cannot be told.
long long FileSize(PlatformFile* file);
// From now on the file's bytes are sent to the disk while it is written,
// so that SyncFile has little left to wait for. For a new, empty file,
// `expected_size` (about how long it will be; 0 when unknown) is taken on
// the disk at once where the host can: the file is then that long until it
// is cut where the writes ended (TruncateFile).
void StreamFile(PlatformFile* file, long long expected_size = 0);
// Cuts the file at the current position: it ends where the last write ended.
bool TruncateFile(PlatformFile* file);
// Writes the file's buffered bytes and forces its data to the disk. False
// when either failed (the bytes may not all be on the disk).
bool SyncFile(PlatformFile* file);

#endif
