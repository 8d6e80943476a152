// The private part of files.cpp: the buffered file record and the buffer
// moves that the copying operations share with it. Only the platform's
// file operations include it, and their tests for the buffer's size.
#ifndef KIT_PLATFORM_FILE_BUFFER_H
#define KIT_PLATFORM_FILE_BUFFER_H

#include <cstddef>
#include <memory>
#include <string>

#include "platform/host.h"

struct PlatformFile {
  HostHandle handle = kNoHandle;
  bool text = true;
  bool failed = false;  // a read or write went wrong; reported by FileFailed
  bool at_ctrl_z = false;
  long long offset = 0;    // the handle's position on disk
  // Bytes read ahead, from ReadData: [rbeg, rend) lie before offset. They
  // start `rlead` bytes into `rbuf`, so that each byte lies `rshift` bytes
  // past its place in a page of the file (see SlowPlaces).
  // Not zeroed: a small file touches only the pages it fills.
  std::unique_ptr<char[]> rbuf;
  std::size_t rsize = 0;
  std::size_t rlead = 0, rshift = 0;
  std::size_t rbeg = 0, rend = 0;
  std::size_t zpos = std::string::npos;  // the first Ctrl-Z read ahead (text mode)
  std::string wbuf;                      // bytes to be written at offset
  // A streamed file is sent to the disk as it is written; the bytes before
  // `written_back` are on their way.
  bool stream = false;
  long long written_back = 0;
};

// Bytes read ahead at a time; the buffer grows only for a longer line.
const std::size_t kReadBuffer = 1 << 20;
// The host's memory page.
const std::size_t kPage = 4096;
// The host copies between a buffer and a file's pages several times more
// slowly when the bytes it writes lie a little ahead of those it reads in
// their pages: `ahead` bytes, counted modulo a page.
inline bool SlowPlaces(long long ahead) {
  std::size_t in_page = static_cast<std::size_t>(static_cast<unsigned long long>(ahead) % kPage);
  return in_page > 0 && in_page < 64;
}

// Writes bytes at the handle's position; false when not all went out.
bool WriteOut(PlatformFile* f, const char* data, std::size_t size);
// Writes the buffered bytes.
bool FlushWrites(PlatformFile* f);
// For a streamed file: starts the disk writes of what was written since the
// last start, once that is enough to be worth it (`all`: whatever there is).
void WriteBack(PlatformFile* f, bool all);
// The bytes read ahead.
inline const char* ReadData(const PlatformFile* f) { return f->rbuf.get() + f->rlead; }
// How many bytes the read-ahead holds at most.
std::size_t ReadRoom(const PlatformFile* f);
// The disk position of the buffer's first byte: the buffer holds the bytes
// [BufferStart, offset) when nothing waits to be written.
inline long long BufferStart(const PlatformFile* f) {
  return f->offset - static_cast<long long>(f->rend);
}
// Drops read-ahead bytes so that the handle stands at the logical position
// again (before a write, or a seek).
void DropReadAhead(PlatformFile* f);
// Reads more bytes behind the unread ones. False when none came.
bool Fill(PlatformFile* f);

#endif
