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

// PlainLinesOneByOne 64 bytes at a time: the line feeds, carriage returns
// and marks of a block are found together, so a block of plain lines costs
// a few steps instead of a call for each line (measured about twice as
// fast as one memchr a line).
__attribute__((target("avx2"))) std::size_t PlainLinesWide(const char* data, std::size_t at,
                                                           std::size_t end,
                                                           const bool wanted[256], bool& cut) {
  unsigned char marks[4];
  int count = 0;
  if (!FewMarks(wanted, marks, count)) return PlainLinesOneByOne(data, at, end, wanted, cut);
  const __m256i lf_byte = _mm256_set1_epi8('\n'), cr_byte = _mm256_set1_epi8('\r');
  const __m256i m0 = _mm256_set1_epi8(static_cast<char>(marks[0]));
  const __m256i m1 = _mm256_set1_epi8(static_cast<char>(marks[1]));
  const __m256i m2 = _mm256_set1_epi8(static_cast<char>(marks[2]));
  const __m256i m3 = _mm256_set1_epi8(static_cast<char>(marks[3]));
// The 64 bits of two 32-byte masks; the mask of the marks in a vector.
#define KIT_BITS(lo, hi)                                                          \
  (static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(lo))) |        \
   static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hi))) << 32)
#define KIT_MARKED(v)                                                                  \
  _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, m0), _mm256_cmpeq_epi8(v, m1)), \
                  _mm256_or_si256(_mm256_cmpeq_epi8(v, m2), _mm256_cmpeq_epi8(v, m3)))
  std::size_t line = at;     // the start of the line being passed
  uint64_t starts_next = 1;  // the block's first byte starts a line
  uint64_t cr_before = 0;    // the byte before the block is a CR (never before `at`)
  for (std::size_t p = at; p + 64 <= end; p += 64) {
    __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p));
    __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p + 32));
    uint64_t lf = KIT_BITS(_mm256_cmpeq_epi8(lo, lf_byte), _mm256_cmpeq_epi8(hi, lf_byte));
    uint64_t cr = KIT_BITS(_mm256_cmpeq_epi8(lo, cr_byte), _mm256_cmpeq_epi8(hi, cr_byte));
    uint64_t starts = (lf << 1) | starts_next;
    // A line feed without a CR before it, or a line that starts marked.
    uint64_t hit = lf & ~((cr << 1) | cr_before);
    if (count > 0) hit |= KIT_BITS(KIT_MARKED(lo), KIT_MARKED(hi)) & starts;
    if (hit) {
      // The line that needs a look starts at the last line start up to
      // the first hit.
      unsigned i = static_cast<unsigned>(__builtin_ctzll(hit));
      uint64_t upto = starts & (i == 63 ? ~uint64_t{0} : (uint64_t{2} << i) - 1);
      return upto ? p + 63 - static_cast<unsigned>(__builtin_clzll(upto)) : line;
    }
    if (lf) line = p + 64 - static_cast<unsigned>(__builtin_clzll(lf));
    starts_next = lf >> 63;
    cr_before = cr >> 63;
  }
  return PlainLinesOneByOne(data, line, end, wanted, cut);
}
#undef KIT_BITS
#undef KIT_MARKED
#endif

std::size_t PlainLines(const char* data, std::size_t at, std::size_t end, const bool wanted[256],
                       bool& cut) {
#ifdef KIT_WIDE_SCAN
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) {
    // The first lines one by one: where lines that need a look come close
    // together, setting up the wide scan would not pay.
    for (int i = 0; i < 4; ++i) {
      if (!PlainLine(data, at, end, wanted, cut)) return at;
    }
    return PlainLinesWide(data, at, end, wanted, cut);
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
    if (cut && at == 0 && f->rend == f->rbuf.size()) break;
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
