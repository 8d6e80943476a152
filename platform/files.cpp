// Buffered files over the host's handles: a read-ahead buffer (or a map of a
// large file), a write buffer, and text mode's CR LF and Ctrl-Z.
#include "platform/files.h"

#include <cstring>

#include "platform/drives.h"
#include "platform/file_buffer.h"

namespace {

const std::size_t kFileBuffer = 1 << 16;
const std::size_t kReadBuffer = 1 << 18;
// Reading a large file through a map saves copying it into the process.
const long long kMapFrom = 1 << 20;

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

// Gives up the mapping: reading goes on through the handle.
void Unmap(PlatformFile* f) {
  if (!f->map) return;
  HostUnmapFile(f->map, f->map_size);
  f->map = nullptr;
  f->map_size = 0;
}

}  // namespace

bool WriteOut(PlatformFile* f, const char* data, std::size_t size) {
  std::size_t done = HostWrite(f->handle, data, size);
  if (done < size) f->failed = true;
  f->offset += static_cast<long long>(done);
  return done == size;
}

bool FlushWrites(PlatformFile* f) {
  bool ok = WriteOut(f, f->wbuf.data(), f->wbuf.size());
  f->wbuf.clear();
  return ok;
}

void DropReadAhead(PlatformFile* f) {
  if (f->map) {
    f->offset = static_cast<long long>(f->rbeg);
    HostSeek(f->handle, f->offset);
    Unmap(f);
    f->rbeg = f->rend = 0;
    f->zpos = std::string::npos;
    return;
  }
  std::size_t unread = f->rend - f->rbeg;
  if (unread > 0) {
    f->offset -= static_cast<long long>(unread);
    HostSeek(f->handle, f->offset);
  }
  f->rbeg = f->rend = 0;
  f->zpos = std::string::npos;
}

bool Fill(PlatformFile* f) {
  if (f->map) return false;  // the whole file is there already
  if (!f->wbuf.empty()) FlushWrites(f);
  if (f->rbeg > 0) {
    std::size_t unread = f->rend - f->rbeg;
    if (unread > 0) std::memmove(f->rbuf.data(), f->rbuf.data() + f->rbeg, unread);
    if (f->zpos != std::string::npos) f->zpos -= f->rbeg;
    f->rend = unread;
    f->rbeg = 0;
  }
  if (f->rbuf.size() < kReadBuffer) f->rbuf.resize(kReadBuffer);
  if (f->rend == f->rbuf.size()) f->rbuf.resize(f->rbuf.size() * 2);  // one long line
  long n = HostRead(f->handle, f->rbuf.data() + f->rend, f->rbuf.size() - f->rend);
  if (n < 0) f->failed = true;
  if (n <= 0) return false;
  if (f->text && f->zpos == std::string::npos) {
    const void* z = std::memchr(f->rbuf.data() + f->rend, 26, static_cast<std::size_t>(n));
    if (z) f->zpos = static_cast<std::size_t>(static_cast<const char*>(z) - f->rbuf.data());
  }
  f->rend += static_cast<std::size_t>(n);
  f->offset += n;
  return true;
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
  long long size = m.read && e.exists && e.regular ? HostFileSize(h) : -1;
  if (size >= kMapFrom) {
    if (const char* map = HostMapFile(h, static_cast<std::size_t>(size))) {
      f->map = map;
      f->map_size = static_cast<std::size_t>(size);
      f->rbeg = 0;
      f->rend = f->map_size;
      f->offset = size;
      if (f->text) {
        const void* z = std::memchr(f->map, 26, f->map_size);
        if (z) f->zpos = static_cast<std::size_t>(static_cast<const char*>(z) - f->map);
      }
    }
  }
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
  while (line.size() + 1 < limit) {
    if (f->rbeg == f->rend && !Fill(f)) break;
    char c = ReadData(f)[f->rbeg];
    if (f->text && c == 26) {
      f->at_ctrl_z = true;
      break;
    }
    if (f->text && c == '\r') {
      if (f->rbeg + 1 == f->rend) Fill(f);
      if (f->rbeg + 1 < f->rend && ReadData(f)[f->rbeg + 1] == '\n') {
        f->rbeg += 1;  // CR LF is one line feed
        continue;
      }
    }
    line += c;
    f->rbeg += 1;
    if (c == '\n') break;
  }
  return !line.empty();
}

bool FileFailed(PlatformFile* f) { return !f || f->failed; }

bool WriteBytes(PlatformFile* f, const void* bytes, std::size_t count) {
  if (!f) return false;
  DropReadAhead(f);
  f->at_ctrl_z = false;
  if (f->wbuf.empty() && count >= kFileBuffer) {
    // A large run goes out as it is, without a copy.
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

long TellFile(PlatformFile* f) {
  if (!f) return -1;
  return static_cast<long>(f->offset + static_cast<long long>(f->wbuf.size()) -
                           static_cast<long long>(f->rend - f->rbeg));
}

bool SeekFile(PlatformFile* f, long position) {
  if (!f || position < 0) return false;
  if (f->map && static_cast<std::size_t>(position) <= f->map_size) {
    f->rbeg = static_cast<std::size_t>(position);
    f->at_ctrl_z = false;
    return true;
  }
  if (f->map) DropReadAhead(f);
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
  Unmap(f);
  bool ok = f->wbuf.empty() || FlushWrites(f);
  ok = !f->failed && ok;
  if (!HostClose(f->handle)) ok = false;
  delete f;
  return ok;
}
