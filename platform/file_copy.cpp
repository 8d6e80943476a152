// The buffered file's operations for copying large files quickly and
// durably: passing over plain lines, copying bytes as they lie on disk,
// cutting the file and forcing it to the disk.
#include <cstring>

#include "platform/file_buffer.h"
#include "platform/files.h"

namespace {

// The host copies this much at a time, so that a streamed file's writes
// start while the copy goes on.
const std::size_t kCopyChunk = 1 << 20;

}  // namespace

long long SkipPlainLines(PlatformFile* f, const bool wanted[256], long long most) {
  if (!f || f->at_ctrl_z || !f->text) return TellFile(f);
  if (!f->wbuf.empty()) FlushWrites(f);
  const long long start = TellFile(f);
  for (;;) {
    const char* data = ReadData(f);
    std::size_t end = f->zpos != std::string::npos ? f->zpos : f->rend;
    std::size_t at = f->rbeg;
    bool cut = false;  // the line at `at` goes on behind the buffer
    while (at < end && !wanted[static_cast<unsigned char>(data[at])]) {
      const char* nl = static_cast<const char*>(std::memchr(data + at, '\n', end - at));
      if (!nl) {
        cut = true;
        break;
      }
      std::size_t lf = static_cast<std::size_t>(nl - data);
      if (lf == at || data[lf - 1] != '\r') break;  // a bare line feed reads back otherwise
      at = lf + 1;
    }
    f->rbeg = at;
    if (most > 0 && TellFile(f) - start >= most) break;
    // A line cut by the end of the buffer is looked at again after a fill,
    // unless it fills the buffer: the buffer does not grow.
    if (cut && at == 0 && f->rend == f->rbuf.size()) break;
    if ((at < end && !cut) || f->zpos != std::string::npos || !Fill(f)) break;
  }
  return TellFile(f);
}

bool CopyBytes(PlatformFile* from, long long position, long long count, PlatformFile* to) {
  if (!from || !to || position < 0 || count < 0) return false;
  // Bytes still in the read-ahead are copied from there: a short run
  // costs no call to the host.
  long long start = BufferStart(from);
  if (from->wbuf.empty() && position >= start && position + count <= from->offset) {
    return WriteBytes(to, ReadData(from) + (position - start), static_cast<std::size_t>(count));
  }
  if (!to->wbuf.empty() && !FlushWrites(to)) return false;
  DropReadAhead(to);
  to->at_ctrl_z = false;
  long long in = position;
  std::size_t left = static_cast<std::size_t>(count);
  bool kernel_copy = true;
  while (left > 0) {
    std::size_t n = 0;
    if (kernel_copy) {
      // The kernel copies within its own caches, as cp does.
      long got =
          HostCopyRange(from->handle, &in, to->handle, left < kCopyChunk ? left : kCopyChunk);
      if (got < 0) {
        kernel_copy = false;
        continue;
      }
      if (got == 0) break;  // the file is shorter than asked
      n = static_cast<std::size_t>(got);
    } else {
      char buf[1 << 16];
      long got = HostReadAt(from->handle, buf, left < sizeof buf ? left : sizeof buf, in);
      if (got <= 0) break;
      n = HostWrite(to->handle, buf, static_cast<std::size_t>(got));
      in += static_cast<long long>(n);
      left -= n;
      to->offset += static_cast<long long>(n);
      WriteBack(to, false);
      if (n < static_cast<std::size_t>(got)) break;
      continue;
    }
    left -= n;
    to->offset += static_cast<long long>(n);
    WriteBack(to, false);
    if (n == 0) break;
  }
  if (left > 0) to->failed = true;
  return left == 0;
}

bool TruncateFile(PlatformFile* f) {
  if (!f) return false;
  long long at = TellFile(f);
  if (!f->wbuf.empty() && !FlushWrites(f)) return false;
  DropReadAhead(f);
  return HostTruncate(f->handle, at);
}

bool SyncFile(PlatformFile* f) {
  if (!f) return false;
  if (!f->wbuf.empty() && !FlushWrites(f)) return false;
  if (f->failed) return false;
  if (!HostSync(f->handle)) {
    f->failed = true;
    return false;
  }
  return true;
}
