// The buffered file's operations for copying large files quickly and
// durably: passing over plain lines, copying bytes as they lie on disk,
// cutting the file and forcing it to the disk.
#include <cstdint>
#include <cstring>

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/file_buffer.h"
#include "platform/files.h"

namespace {

// The host copies this much at a time, so that a streamed file's writes
// start while the copy goes on.
const std::size_t kCopyChunk = 1 << 20;

// Passes the line at `at` when it is plain; false (and `cut` set when it
// is cut by `end`) when it is not.
bool PlainLine(const char* data, std::size_t& at, std::size_t end, const bool wanted[256],
               bool& cut) {
  if (at >= end || wanted[static_cast<unsigned char>(data[at])]) return false;
  const char* nl = static_cast<const char*>(std::memchr(data + at, '\n', end - at));
  if (!nl) {
    cut = true;
    return false;
  }
  std::size_t lf = static_cast<std::size_t>(nl - data);
  if (lf == at || data[lf - 1] != '\r') return false;  // a bare line feed reads back otherwise
  at = lf + 1;
  return true;
}

// The plain lines from the line start `at`: where they end (at the first
// line that is not plain, or at `end`), and whether the line there is cut
// by `end`. One memchr a line.
std::size_t PlainLinesOneByOne(const char* data, std::size_t at, std::size_t end,
                               const bool wanted[256], bool& cut) {
  while (PlainLine(data, at, end, wanted, cut)) {
  }
  return at;
}

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define KIT_WIDE_SCAN 1
// The bytes that make a line need a look, when they are at most four.
bool FewMarks(const bool wanted[256], unsigned char marks[4], int& count) {
  count = 0;
  for (int word = 0; word < 32; ++word) {
    uint64_t any;
    std::memcpy(&any, wanted + 8 * word, 8);
    for (int b = 0; any && b < 8; ++b) {
      if (!wanted[8 * word + b]) continue;
      if (count == 4) return false;
      marks[count++] = static_cast<unsigned char>(8 * word + b);
    }
  }
  for (int i = count; i < 4; ++i) marks[i] = count ? marks[0] : '\n';
  return true;
}

// Bytes of the line feeds, carriage returns and marks, 32 at a time: `v`
// holds the bytes, `prev` the byte before each.
template <int kMarks>
__attribute__((target("avx2"), always_inline)) inline __m256i NeedLook(__m256i v, __m256i prev,
                                                                      const __m256i marks[4]) {
  const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
  // A line feed without a CR before it.
  __m256i hit = _mm256_andnot_si256(_mm256_cmpeq_epi8(prev, cr), _mm256_cmpeq_epi8(v, lf));
  if (kMarks > 0) {
    __m256i marked = _mm256_cmpeq_epi8(v, marks[0]);
    for (int i = 1; i < kMarks; ++i) marked = _mm256_or_si256(marked, _mm256_cmpeq_epi8(v, marks[i]));
    // A marked byte that starts a line.
    hit = _mm256_or_si256(hit, _mm256_and_si256(marked, _mm256_cmpeq_epi8(prev, lf)));
  }
  return hit;
}

// PlainLinesOneByOne 64 bytes at a time, from `at` > 0 just behind a line
// feed: each byte is compared with the one before it, so a block of plain
// lines costs one test, however many lines it holds, and only a block that
// holds a hit is looked at byte by byte.
template <int kMarks>
__attribute__((target("avx2"))) std::size_t PlainLinesWide(const char* data, std::size_t at,
                                                           std::size_t end, const bool wanted[256],
                                                           const unsigned char mark[4], bool& cut) {
  __m256i marks[4];
  for (int i = 0; i < 4; ++i) marks[i] = _mm256_set1_epi8(static_cast<char>(mark[i]));
  std::size_t p = at;
  bool hit = false;
  for (; p + 64 <= end; p += 64) {
    const char* b = data + p;
    __m256i lo = NeedLook<kMarks>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)),
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b - 1)),
                                  marks);
    __m256i hi = NeedLook<kMarks>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32)),
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 31)),
                                  marks);
    if (_mm256_testz_si256(_mm256_or_si256(lo, hi), _mm256_or_si256(lo, hi))) continue;
    uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(lo))) |
                    static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hi))) << 32;
    p += static_cast<unsigned>(__builtin_ctzll(bits));
    hit = true;
    break;
  }
  // The line that holds `p` (the hit, or the first byte not yet passed)
  // starts behind the last line feed before it.
  std::size_t line = p;
  while (line > at && data[line - 1] != '\n') --line;
  return hit ? line : PlainLinesOneByOne(data, line, end, wanted, cut);
}
#endif

std::size_t PlainLines(const char* data, std::size_t at, std::size_t end, const bool wanted[256],
                       bool& cut) {
#ifdef KIT_WIDE_SCAN
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) {
    // The first line one by one: the wide scan needs the byte before it.
    if (!PlainLine(data, at, end, wanted, cut)) return at;
    unsigned char marks[4];
    int count = 0;
    if (FewMarks(wanted, marks, count)) switch (count) {
      case 0: return PlainLinesWide<0>(data, at, end, wanted, marks, cut);
      case 1: return PlainLinesWide<1>(data, at, end, wanted, marks, cut);
      case 2: return PlainLinesWide<2>(data, at, end, wanted, marks, cut);
      case 3: return PlainLinesWide<3>(data, at, end, wanted, marks, cut);
      default: return PlainLinesWide<4>(data, at, end, wanted, marks, cut);
    }
  }
#endif
  return PlainLinesOneByOne(data, at, end, wanted, cut);
}

}  // namespace

long long SkipPlainLines(PlatformFile* f, const bool wanted[256], long long most,
                         bool* ahead_ended) {
  if (ahead_ended) *ahead_ended = false;
  if (!f || f->at_ctrl_z || !f->text) return TellFile(f);
  if (!f->wbuf.empty()) FlushWrites(f);
  const long long start = TellFile(f);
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
    if (cut && at == 0 && f->rend == ReadRoom(f)) break;
    if (f->zpos != std::string::npos || !Fill(f)) break;
  }
  return TellFile(f);
}

bool CopyBytes(PlatformFile* from, long long position, long long count, PlatformFile* to) {
  if (!from || !to || position < 0 || count < 0) return false;
  // Bytes still in the read-ahead are copied from there: a short run
  // costs no call to the host.
  long long start = BufferStart(from);
  if (from->wbuf.empty() && position >= start && position + count <= from->offset) {
    // The bytes read next are placed so that their copy out is fast too.
    from->rshift = SlowPlaces(TellFile(to) - position) ? kPage / 2 : 0;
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
