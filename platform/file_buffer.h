// The private part of files.cpp: the buffered file record and the buffer
// moves that the copying operations share with it. Nothing else includes it.
#ifndef KIT_PLATFORM_FILE_BUFFER_H
#define KIT_PLATFORM_FILE_BUFFER_H

#include <cstddef>
#include <string>
#include <vector>

#include "platform/host.h"

struct PlatformFile {
  HostHandle handle = kNoHandle;
  bool text = true;
  bool failed = false;  // a read or write went wrong; reported by FileFailed
  bool at_ctrl_z = false;
  long long offset = 0;    // the handle's position on disk
  std::vector<char> rbuf;  // bytes read ahead: [rbeg, rend) lie before offset
  std::size_t rbeg = 0, rend = 0;
  // A large file that is read is mapped instead: the map is then the
  // read-ahead buffer, from the start of the file to its end.
  const char* map = nullptr;
  std::size_t map_size = 0;
  std::size_t zpos = std::string::npos;  // a Ctrl-Z among them (text mode)
  std::string wbuf;                      // bytes to be written at offset
};

// Writes bytes at the handle's position; false when not all went out.
bool WriteOut(PlatformFile* f, const char* data, std::size_t size);
// Writes the buffered bytes.
bool FlushWrites(PlatformFile* f);
// The bytes read ahead, from the buffer or the map.
inline const char* ReadData(const PlatformFile* f) { return f->map ? f->map : f->rbuf.data(); }
// Drops read-ahead bytes so that the handle stands at the logical position
// again (before a write, or a seek).
void DropReadAhead(PlatformFile* f);
// Reads more bytes behind the unread ones. False when none came.
bool Fill(PlatformFile* f);

#endif
