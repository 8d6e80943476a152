// The buffered file's operations for copying large files quickly and
// durably: passing over plain lines, copying bytes as they lie on disk,
// cutting the file and forcing it to the disk.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/file_buffer.h"
#include "platform/files.h"

namespace {

// The host copies this much at a time, so that a streamed file's writes
// start while the copy goes on.
const std::size_t kCopyChunk = 1 << 20;

// The plain lines from the line start `at`, one at a time: where they
// end (at the first line that is not plain, or at `end`), and whether the
// line there is cut by `end`.
std::size_t PlainLinesOneByOne(const char* data, std::size_t at, std::size_t end,
                               const bool wanted[256], bool& cut) {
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
  return at;
}

#if defined(__SSE2__)
// Bit i: byte i of the 64 at `p` is `c`.
inline uint64_t Mask64(const char* p, char c) {
  const __m128i k = _mm_set1_epi8(c);
  uint64_t m = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    m |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, k))))
         << (16 * i);
  }
  return m;
}
#endif

// PlainLinesOneByOne, 64 bytes at a time where the processor can compare
// that many at once: the line feeds and carriage returns of a block are
// found together, and only the first byte of each line is looked up.
std::size_t PlainLines(const char* data, std::size_t at, std::size_t end, const bool wanted[256],
                       bool& cut) {
#if defined(__SSE2__)
  if (at < end && wanted[static_cast<unsigned char>(data[at])]) return at;
  std::size_t line = at;  // the start of the line being passed, its first byte plain
  uint64_t cr_before = 0;  // the byte before the block is a CR (never before `at`)
  for (std::size_t p = at; p + 64 <= end; p += 64) {
    uint64_t lf = Mask64(data + p, '\n'), cr = Mask64(data + p, '\r');
    uint64_t bare = lf & ~((cr << 1) | cr_before);
    cr_before = cr >> 63;
    for (; lf; lf &= lf - 1) {
      unsigned i = static_cast<unsigned>(__builtin_ctzll(lf));
      if (bare & (uint64_t{1} << i)) return line;
      line = p + i + 1;
      if (line < end && wanted[static_cast<unsigned char>(data[line])]) return line;
    }
  }
  return PlainLinesOneByOne(data, line, end, wanted, cut);
#else
  return PlainLinesOneByOne(data, at, end, wanted, cut);
#endif
}

}  // namespace

long SkipPlainLines(PlatformFile* f, const bool wanted[256], long most, bool* ahead_ended) {
  if (ahead_ended) *ahead_ended = false;
  if (!f || f->at_ctrl_z || !f->text) return TellFile(f);
  if (!f->wbuf.empty()) FlushWrites(f);
  const long start = TellFile(f);
  for (;;) {
    const char* data = ReadData(f);
    std::size_t end = f->zpos != std::string::npos ? f->zpos : f->rend;
    bool cut = false;  // the line at `at` goes on behind the buffer
    std::size_t at = PlainLines(data, f->rbeg, end, wanted, cut);
    f->rbeg = at;
    if (at < end && !cut) break;  // a line that needs a look
    if (most > 0 && TellFile(f) - start >= most) break;
    // What was passed over is still in the read-ahead, where the caller
    // may copy it from before more is read.
    if (ahead_ended && TellFile(f) > start) {
      *ahead_ended = true;
      break;
    }
    // A line cut by the end of the buffer is looked at again after a fill,
    // unless it fills the buffer: the buffer does not grow.
    if (cut && at == 0 && f->rend == f->rbuf.size()) break;
    if (f->zpos != std::string::npos || !Fill(f)) break;
  }
  return TellFile(f);
}

bool CopyBytes(PlatformFile* from, long position, long count, PlatformFile* to) {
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
  long at = TellFile(f);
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
