// Buffered files over the host's handles: a read-ahead buffer, a write
// buffer, and text mode's CR LF and Ctrl-Z. Memory stays the same for a file
// of any size: a seek back into the bytes read ahead reads nothing again.
#include "platform/files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/drives.h"
#include "platform/file_buffer.h"

namespace {

const std::size_t kFileBuffer = 1 << 16;
// A streamed file's disk writes are started a megabyte at a time.
const long long kWriteBackFrom = 1 << 20;

struct FileMode {
  bool read = false, write = false, create = false, text = true;
};

bool ParseMode(const char* mode, FileMode& m) {
  if (!mode || !*mode) return false;
  switch (mode[0]) {
    case 'r': m.read = true; break;
    case 'w': m.write = m.create = true; break;
    default: return false;
  }
  for (const char* p = mode + 1; *p; ++p) {
    if (*p == '+') {
      m.read = m.write = true;
    } else if (*p == 'b') {
      m.text = false;
    } else if (*p != 't') {
      return false;
    }
  }
  return true;
}

}  // namespace

bool WriteOut(PlatformFile* f, const char* data, std::size_t size) {
  std::size_t done = HostWrite(f->handle, data, size);
  if (done < size) f->failed = true;
  f->offset += static_cast<long long>(done);
  WriteBack(f, false);
  return done == size;
}

void WriteBack(PlatformFile* f, bool all) {
  if (!f->stream || f->offset <= f->written_back) return;
  if (!all && f->offset - f->written_back < kWriteBackFrom) return;
  HostStartWriteBack(f->handle, f->written_back, f->offset - f->written_back);
  f->written_back = f->offset;
}

bool FlushWrites(PlatformFile* f) {
  bool ok = WriteOut(f, f->wbuf.data(), f->wbuf.size());
  f->wbuf.clear();
  return ok;
}

void DropReadAhead(PlatformFile* f) {
  std::size_t unread = f->rend - f->rbeg;
  if (unread > 0) {
    f->offset -= static_cast<long long>(unread);
    HostSeek(f->handle, f->offset);
  }
  f->rbeg = f->rend = 0;
  f->zpos = std::string::npos;
}

std::size_t ReadRoom(const PlatformFile* f) {
  return f->rsize > kPage ? f->rsize - kPage : 0;
}

namespace {

// Gives the read-ahead room for `room` bytes (and a page for its lead),
// keeping the bytes it holds where they are.
void GrowReadAhead(PlatformFile* f, std::size_t room) {
  std::unique_ptr<char[]> bigger(new char[room + kPage]);
  if (f->rend > 0) std::memcpy(bigger.get() + f->rlead, f->rbuf.get() + f->rlead, f->rend);
  f->rbuf = std::move(bigger);
  f->rsize = room + kPage;
}

}  // namespace

bool Fill(PlatformFile* f) {
  if (!f->wbuf.empty()) FlushWrites(f);
  std::size_t unread = f->rend - f->rbeg;
  if (ReadRoom(f) < kReadBuffer) GrowReadAhead(f, kReadBuffer);
  if (unread == ReadRoom(f)) GrowReadAhead(f, 2 * ReadRoom(f));  // one long line
  // The unread bytes go to the front, at their place in a page (shifted).
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(f->rbuf.get());
  const std::uintptr_t first = static_cast<std::uintptr_t>(f->offset) - unread + f->rshift;
  const std::size_t lead = static_cast<std::size_t>((first - at) % kPage);
  if (unread > 0 && (f->rbeg > 0 || lead != f->rlead)) {
    std::memmove(f->rbuf.get() + lead, f->rbuf.get() + f->rlead + f->rbeg, unread);
  }
  if (f->zpos != std::string::npos) f->zpos -= f->rbeg;
  f->rlead = lead;
  f->rend = unread;
  f->rbeg = 0;
  char* data = f->rbuf.get() + f->rlead;
  long n = HostRead(f->handle, data + f->rend, ReadRoom(f) - f->rend);
  if (n < 0) f->failed = true;
  if (n <= 0) return false;
  if (f->text && f->zpos == std::string::npos) {
    const void* z = std::memchr(data + f->rend, 26, static_cast<std::size_t>(n));
    if (z) f->zpos = static_cast<std::size_t>(static_cast<const char*>(z) - data);
  }
  f->rend += static_cast<std::size_t>(n);
  f->offset += n;
  return true;
}

long long FileSize(PlatformFile* f) { return f ? HostFileSize(f->handle) : -1; }

void StreamFile(PlatformFile* f, long long expected_size) {
  if (!f) return;
  f->stream = true;
  if (expected_size > 0 && TellFile(f) == 0 && FileSize(f) == 0) {
    HostReserve(f->handle, expected_size);
  }
}

PlatformFile* OpenFile(const std::string& path, const char* mode) {
  FileMode m;
  if (!ParseMode(mode, m)) return nullptr;
  std::string host;
  if (!ResolvePath(path, host)) return nullptr;
  HostEntry e = HostLook(host);
  // Only a plain file: a pipe would never end or never open, a device never
  // end, so they are as missing.
  if (e.exists && !e.regular) return nullptr;
  if (e.exists && m.write && e.read_only) return nullptr;
  if (!e.exists && !m.create) return nullptr;
  HostHandle h = HostOpen(host, m.read, m.write, m.create);
  if (h == kNoHandle) return nullptr;
  if (HostFileSize(h) < 0) {  // replaced by something else since the look
    HostClose(h);
    return nullptr;
  }
  PlatformFile* f = nullptr;
  try {
    f = new PlatformFile;
  } catch (...) {
    HostClose(h);
    throw;
  }
  f->handle = h;
  f->text = m.text;
  return f;
}

bool ReadFileLine(PlatformFile* f, std::size_t limit, std::string& line) {
  line.clear();
  if (!f || f->at_ctrl_z) return false;
  if (!f->wbuf.empty()) FlushWrites(f);
  if (limit == 0) {
    // Whole lines, a buffer at a time.
    for (;;) {
      if (f->rbeg == f->rend && !Fill(f)) break;
      const char* begin = ReadData(f) + f->rbeg;
      std::size_t avail = f->rend - f->rbeg;
      // A Ctrl-Z ends the text; nothing behind it is read.
      if (f->zpos != std::string::npos) avail = f->zpos - f->rbeg;
      const char* nl = static_cast<const char*>(std::memchr(begin, '\n', avail));
      if (!nl && f->zpos != std::string::npos) {
        line.append(begin, avail);
        f->rbeg += avail;
        f->at_ctrl_z = true;
        return !line.empty();
      }
      std::size_t len = nl ? static_cast<std::size_t>(nl - begin) : avail;
      line.append(begin, len);
      f->rbeg += len;
      if (nl) {
        if (f->text && !line.empty() && line.back() == '\r') line.pop_back();
        line += '\n';
        f->rbeg += 1;
        return true;
      }
    }
    return !line.empty();
  }
  // At most limit - 1 characters, a run at a time; a CR LF is one line
  // feed, and it fits when its CR does.
  while (line.size() + 1 < limit) {
    if (f->rbeg == f->rend && !Fill(f)) break;
    std::size_t end = f->rend;
    if (f->zpos != std::string::npos) {
      if (f->zpos == f->rbeg) {
        f->at_ctrl_z = true;
        break;
      }
      end = f->zpos;
    }
    std::size_t take = std::min(limit - 1 - line.size(), end - f->rbeg);
    const char* begin = ReadData(f) + f->rbeg;
    const char* nl = static_cast<const char*>(std::memchr(begin, '\n', take));
    if (nl) {
      std::size_t len = static_cast<std::size_t>(nl - begin);
      line.append(begin, f->text && len > 0 && nl[-1] == '\r' ? len - 1 : len);
      line += '\n';
      f->rbeg += len + 1;
      break;
    }
    if (!f->text || begin[take - 1] != '\r') {
      line.append(begin, take);
      f->rbeg += take;
      continue;
    }
    // A CR last: the byte behind it decides.
    line.append(begin, take - 1);
    f->rbeg += take - 1;
    if (f->rbeg + 1 == f->rend) Fill(f);
    if (f->rbeg + 1 < f->rend && ReadData(f)[f->rbeg + 1] == '\n') {
      line += '\n';
      f->rbeg += 2;
      break;
    }
    line += '\r';
    f->rbeg += 1;
  }
  return !line.empty();
}

bool FileFailed(PlatformFile* f) { return !f || f->failed; }

bool WriteBytes(PlatformFile* f, const void* bytes, std::size_t count) {
  if (!f) return false;
  DropReadAhead(f);
  f->at_ctrl_z = false;
  if (count >= kFileBuffer) {
    // A large run goes out as it is, without a copy.
    if (!f->wbuf.empty() && !FlushWrites(f)) return false;
    return WriteOut(f, static_cast<const char*>(bytes), count);
  }
  f->wbuf.append(static_cast<const char*>(bytes), count);
  if (f->wbuf.size() >= kFileBuffer) return FlushWrites(f);
  return !f->failed;
}

bool WriteText(PlatformFile* f, const std::string& text) {
  if (!f) return false;
  if (!f->text) return WriteBytes(f, text.data(), text.size());
  DropReadAhead(f);
  f->at_ctrl_z = false;
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      f->wbuf.append(text, start, std::string::npos);
      break;
    }
    f->wbuf.append(text, start, nl - start);
    f->wbuf += "\r\n";
    start = nl + 1;
  }
  if (f->wbuf.size() >= kFileBuffer) return FlushWrites(f);
  return !f->failed;
}

long long TellFile(PlatformFile* f) {
  if (!f) return -1;
  return (f->offset + static_cast<long long>(f->wbuf.size()) -
                           static_cast<long long>(f->rend - f->rbeg));
}

bool SeekFile(PlatformFile* f, long long position) {
  if (!f || position < 0) return false;
  // Back into the bytes read ahead (or on within them): nothing is read
  // again. Not past a Ctrl-Z, which is then no longer the first one ahead.
  long long start = BufferStart(f);
  if (f->wbuf.empty() && position >= start && position <= f->offset) {
    std::size_t at = static_cast<std::size_t>(position - start);
    if (f->zpos == std::string::npos || at <= f->zpos) {
      f->rbeg = at;
      f->at_ctrl_z = false;
      return true;
    }
  }
  if (!f->wbuf.empty()) FlushWrites(f);
  f->rbeg = f->rend = 0;
  f->zpos = std::string::npos;
  f->at_ctrl_z = false;
  long long r = HostSeek(f->handle, position);
  if (r < 0) return false;  // the handle stays where it was
  f->offset = r;
  return true;
}

bool CloseFile(PlatformFile* f) {
  if (!f) return false;
  bool ok = f->wbuf.empty() || FlushWrites(f);
  ok = !f->failed && ok;
  if (!HostClose(f->handle)) ok = false;
  delete f;
  return ok;
}
