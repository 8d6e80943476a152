// Buffered files: text mode, positions, large files, read errors, and the
// operations for copying.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/file_buffer.h"
#include "platform/testing/scratch.h"

TEST(Files, TextModeTranslatesLineEndsAndStopsAtCtrlZ) {
  Scratch s;
  s.Write("t.txt",
          "one\r\ntwo\nthree\rx\r\n\r\nlast\x1a"
          "after\r\n");
  UseDrives("C=" + s.root, s.root);
  std::vector<std::string> want = {"one\n", "two\n", "three\rx\n", "\n", "last"};
  EXPECT_EQ(ReadLines("T.TXT", "r"), want);
  EXPECT_EQ(ReadLines("T.TXT", "r", 256), want);
  EXPECT_EQ(ReadLines("T.TXT", "rb+"),
            (std::vector<std::string>{"one\r\n", "two\n", "three\rx\r\n", "\r\n",
                                      "last\x1a"
                                      "after\r\n"}));
  // At most limit - 1 characters; CR LF counts as one.
  EXPECT_EQ(
      ReadLines("T.TXT", "r", 4),
      (std::vector<std::string>{"one", "\n", "two", "\n", "thr", "ee\r", "x\n", "\n", "las", "t"}));

  PlatformFile* w = OpenFile("OUT.TXT", "w");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(WriteText(w, "a\nb\n"));
  EXPECT_TRUE(WriteText(w, "c"));
  EXPECT_TRUE(CloseFile(w));
  EXPECT_EQ(s.Read("OUT.TXT"), "a\r\nb\r\nc");
}

TEST(Files, LongLinesAreReadWholeAcrossBuffers) {
  // Lines longer than the read buffer, once and twice over, starting at odd
  // places: the buffer grows and its bytes move with it.
  for (std::size_t size : {kReadBuffer - 7, kReadBuffer + 7, 4 * kReadBuffer + 3}) {
    SCOPED_TRACE(size);
    Scratch s;
    std::string big;
    for (std::size_t i = 0; i < size; ++i) big += static_cast<char>('a' + i % 23);
    s.Write("big.ini", "head\r\n" + big + "\r\n" + big.substr(7) + "\r\ntail\r\n");
    UseDrives("C=" + s.root, s.root);
    EXPECT_EQ(ReadLines("BIG.INI", "r"),
              (std::vector<std::string>{"head\n", big + "\n", big.substr(7) + "\n", "tail\n"}));
  }
}

TEST(Files, PositionsAreDiskOffsets) {
  Scratch s;
  s.Write("p.txt", "ab\r\ncd\r\nef\r\n");
  UseDrives("C=" + s.root, s.root);
  PlatformFile* f = OpenFile("P.TXT", "r+");
  ASSERT_NE(f, nullptr);
  std::string line;
  EXPECT_EQ(TellFile(f), 0);
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  long second = TellFile(f);
  EXPECT_EQ(second, 4);
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  EXPECT_EQ(TellFile(f), 8);
  ASSERT_TRUE(SeekFile(f, second));
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  EXPECT_EQ(line, "cd\n");  // read again after moving back
  // A write lands at the logical position, after the line just read.
  EXPECT_TRUE(WriteText(f, "XY\n"));
  EXPECT_EQ(TellFile(f), 12);
  EXPECT_TRUE(CloseFile(f));
  EXPECT_EQ(s.Read("p.txt"), "ab\r\ncd\r\nXY\r\n");

  PlatformFile* w = OpenFile("W.TXT", "w");
  ASSERT_NE(w, nullptr);
  WriteText(w, "first\nsecond\n");
  long at = TellFile(w);
  EXPECT_EQ(at, 15);
  WriteText(w, "a much longer third line\n");
  ASSERT_TRUE(SeekFile(w, at));
  WriteText(w, "3\n");
  EXPECT_TRUE(TruncateFile(w));  // the file ends where the last write ended
  EXPECT_TRUE(CloseFile(w));
  EXPECT_EQ(s.Read("W.TXT"), "first\r\nsecond\r\n3\r\n");
}

TEST(Files, BinaryUpdateWritesBytesInPlace) {
  Scratch s;
  s.Write("f.pif", std::string(10, '.'));
  UseDrives("C=" + s.root, s.root);
  PlatformFile* f = OpenFile("F.PIF", "rb+");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(SeekFile(f, 3));
  EXPECT_TRUE(WriteBytes(f, "a\nb\0", 4));
  EXPECT_TRUE(CloseFile(f));
  EXPECT_EQ(s.Read("f.pif"), std::string("...a\nb\0...", 10));
}

TEST(DurableReplacement, SyncFileWritesBufferedBytes) {
#ifdef _WIN32
  GTEST_SKIP() << "names C: as a mapped drive; the Windows build's C: is the system's";
#endif
  Scratch s;
  UseDrives("C=" + s.root, s.root);
  PlatformFile* f = OpenFile("C:\\OUT.TXT", "w");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(WriteText(f, "a\nb"));
  EXPECT_TRUE(SyncFile(f));
  // Synced bytes are in the file before it is closed.
  EXPECT_EQ(s.Read("OUT.TXT"), "a\r\nb");
  EXPECT_TRUE(CloseFile(f));
  EXPECT_FALSE(SyncFile(nullptr));
}

TEST(Files, LargeFilesReadAndUpdateLikeSmallOnes) {
  // Large files are read a buffer at a time; what a caller sees must not change.
  Scratch s;
  std::string disk, lf;
  std::vector<std::string> want;
  for (int i = 0;; ++i) {
    std::string text = "line " + std::to_string(i) + (i % 7 == 0 ? "\rcr" : "");
    const char* end = i % 3 == 0 ? "\n" : "\r\n";
    if (disk.size() > 3 * kReadBuffer) {
      disk +=
          "tail\x1a"
          "hidden\r\n";
      want.push_back("tail");
      break;
    }
    disk += text + end;
    want.push_back(text + "\n");
  }
  s.Write("big.txt", disk);
  UseDrives("C=" + s.root, s.root);
  EXPECT_EQ(ReadLines("BIG.TXT", "r"), want);
  EXPECT_EQ(ReadLines("BIG.TXT", "r+", 300), want);  // lines are short: the limit cuts none

  PlatformFile* f = OpenFile("BIG.TXT", "r+");
  ASSERT_NE(f, nullptr);
  std::string line;
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  long second = TellFile(f);
  EXPECT_EQ(second, 10);  // "line 0\rcr\n" on disk
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  ASSERT_TRUE(SeekFile(f, second));
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  EXPECT_EQ(line, want[1]);
  EXPECT_TRUE(WriteText(f, "X\n"));  // a write after reading lands after the line
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  EXPECT_TRUE(CloseFile(f));
  std::string after = s.Read("big.txt");
  EXPECT_EQ(after.substr(0, 21), "line 0\rcr\nline 1\r\nX\r\n");
  EXPECT_EQ(after.size(), disk.size());
}

TEST(Files, AReadErrorIsNotTheEndOfTheFile) {
#ifdef _WIN32
  GTEST_SKIP() << "reads /proc, which Windows does not have";
#endif
  // Reading this process's memory file from its start fails with an I/O
  // error: the reader must say so, not report an ordinary end.
  UseDrives("P=/proc/self", "/");
  PlatformFile* f = OpenFile("P:\\MEM", "r");
  ASSERT_NE(f, nullptr);
  std::string line;
  EXPECT_FALSE(ReadFileLine(f, 0, line));
  EXPECT_TRUE(FileFailed(f));
  CloseFile(f);

  Scratch s;
  s.Write("ok.txt", "a\r\n");
  UseDrives("C=" + s.root, s.root);
  PlatformFile* g = OpenFile("OK.TXT", "r");
  ASSERT_NE(g, nullptr);
  while (ReadFileLine(g, 0, line)) {
  }
  EXPECT_FALSE(FileFailed(g));
  EXPECT_TRUE(CloseFile(g));
}

TEST(Files, SkipPlainLinesStopsWhereALineNeedsALook) {
  bool wanted[256] = {};
  wanted[static_cast<unsigned char>('[')] = true;
  for (std::size_t pad : {std::size_t{0}, std::size_t{3} << 20}) {  // one buffer, and many
    SCOPED_TRACE(pad);
    Scratch s;
    std::string head(pad, 'x');
    for (std::size_t i = 60; i < pad; i += 60) head[i] = '\r', head[i + 1] = '\n';
    if (pad) head.replace(pad - 2, 2, "\r\n");
    s.Write("f.ini", head +
                         "a=1\r\nb=2\r\n[x]\r\nc\nd\r\n\x1a"
                         "e\r\n");
    UseDrives("C=" + s.root, s.root);
    PlatformFile* f = OpenFile("F.INI", "r");
    ASSERT_NE(f, nullptr);
    long p = static_cast<long>(pad);
    EXPECT_EQ(SkipPlainLines(f, wanted), p + 10);  // up to the header
    std::string line;
    ASSERT_TRUE(ReadFileLine(f, 0, line));
    EXPECT_EQ(line, "[x]\n");
    EXPECT_EQ(SkipPlainLines(f, wanted), p + 15);  // a bare line feed needs a look
    ASSERT_TRUE(ReadFileLine(f, 0, line));
    EXPECT_EQ(line, "c\n");
    EXPECT_EQ(SkipPlainLines(f, wanted), p + 20);  // and so does the Ctrl-Z
    EXPECT_FALSE(ReadFileLine(f, 0, line));
    EXPECT_TRUE(CloseFile(f));
  }
}

TEST(Files, SeeksBackIntoTheReadAheadReadTheSameBytes) {
  // The bytes read ahead serve a seek back; what a caller reads must be what
  // a fresh open reads from there, across buffer ends and a Ctrl-Z.
  Scratch s;
  std::string disk;
  std::vector<long> starts;
  for (int i = 0; disk.size() < 2 * kReadBuffer + kReadBuffer / 2; ++i) {
    starts.push_back(static_cast<long>(disk.size()));
    disk += "line " + std::to_string(i) + std::string(i % 50, 'v') + (i % 3 ? "\r\n" : "\n");
  }
  starts.push_back(static_cast<long>(disk.size()));
  disk +=
      "z\x1a"
      "after\r\n";
  s.Write("seek.txt", disk);
  UseDrives("C=" + s.root, s.root);
  auto rest_from = [&](long at) {
    PlatformFile* g = OpenFile("SEEK.TXT", "r");
    EXPECT_TRUE(SeekFile(g, at));
    std::string line, all;
    while (ReadFileLine(g, 0, line)) all += line;
    CloseFile(g);
    return all;
  };
  PlatformFile* f = OpenFile("SEEK.TXT", "r");
  ASSERT_NE(f, nullptr);
  std::string line;
  for (std::size_t i = 0; i + 1 < starts.size(); i += 293) {
    ASSERT_TRUE(SeekFile(f, starts[i]));
    for (int n = 0; n < 200 && ReadFileLine(f, 0, line);) ++n;  // on, past a buffer end
    long back = starts[i + 1];
    ASSERT_TRUE(SeekFile(f, back));
    EXPECT_EQ(TellFile(f), back);
    std::string all;
    while (ReadFileLine(f, 0, line)) all += line;
    EXPECT_EQ(all, rest_from(back)) << back;
  }
  // Past the Ctrl-Z, reading goes on after it, as from a fresh open.
  long past = static_cast<long>(disk.size()) - 7;
  ASSERT_TRUE(SeekFile(f, past));
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  EXPECT_EQ(line, "after\n");
  EXPECT_TRUE(CloseFile(f));
}

TEST(Files, CopyBytesGivesTheDiskBytesFromTheBufferOrTheDisk) {
  Scratch s;
  std::string disk;
  for (int i = 0; disk.size() < (1u << 20); ++i) disk += "k" + std::to_string(i) + "=v\r\n";
  s.Write("from.ini", disk);
  UseDrives("C=" + s.root, s.root);
  PlatformFile* from = OpenFile("FROM.INI", "r");
  PlatformFile* to = OpenFile("TO.INI", "w");
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  StreamFile(to);
  std::string line, want;
  ReadFileLine(from, 0, line);  // some bytes read ahead
  struct Range {
    long at, count;
  } ranges[] = {{0, 10}, {5, 100000}, {300000, 700000}, {10, 0}, {1000, 5000}};
  for (const Range& r : ranges) {
    ASSERT_TRUE(CopyBytes(from, r.at, r.count, to));
    ASSERT_TRUE(WriteBytes(to, "|", 1));
    want += disk.substr(static_cast<std::size_t>(r.at), static_cast<std::size_t>(r.count)) + "|";
  }
  ASSERT_TRUE(ReadFileLine(from, 0, line));  // reading goes on where it was
  EXPECT_EQ(line, "k1=v\n");
  EXPECT_TRUE(SyncFile(to));
  EXPECT_TRUE(CloseFile(to));
  EXPECT_TRUE(CloseFile(from));
  EXPECT_EQ(s.Read("TO.INI"), want);
}

// Lines of every length, then one that may need a look, at every place in
// a block of 64 bytes: passing stops right at the start of the first line
// that needs one.
TEST(Files, SkipPlainLinesFindsTheLineThatNeedsALookAnywhere) {
  // The last two hold a Ctrl-Z, where the text ends.
  const char* const odd[] = {"[h]\r\n", "]x\r\n", "bare\n", "\n", "cr\rx\n", "\n\r\n",
                             "x\x1ay\r\n", "\x1a\r\n"};
  Scratch s;
  UseDrives("C=" + s.root, s.root);
  // No first byte that needs a look, one to four, and many.
  for (const char* marks : {"", "[", "[]", "[]a", "[]ab", "[]abcdef"})
  for (int shift = 0; shift < 70; ++shift) {
    bool wanted[256] = {};
    for (const char* m = marks; *m; ++m) wanted[static_cast<unsigned char>(*m)] = true;
    for (const char* line : odd) {
      std::string disk(static_cast<std::size_t>(shift), 'p');
      disk += "\r\n";
      for (int i = 0; i < 40; ++i) disk += std::string(static_cast<std::size_t>(i * 7 % 90), 'q') + "\r\n";
      long stop = static_cast<long>(disk.size());
      std::string first = std::string(line).substr(0, std::string(line).find('\n') + 1);
      bool bare = first.size() < 2 || first[first.size() - 2] != '\r';
      bool ctrl_z = first.find('\x1a') != std::string::npos;
      if (!bare && !ctrl_z && !wanted[static_cast<unsigned char>(line[0])]) {
        // A plain line: the stop is at "after", or at the end.
        stop += static_cast<long>(std::strlen(line));
        if (!wanted['a']) stop += 7 + 100;
      }
      // Lines behind, so that "after" is not among the last 64 bytes.
      s.Write("t.ini", disk + line + "after\r\n" + std::string(98, 'z') + "\r\n");
      PlatformFile* f = OpenFile("T.INI", "r");
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(SkipPlainLines(f, wanted), stop) << marks << " " << shift << " " << line;
      CloseFile(f);
    }
  }
  // A Ctrl-Z in the last bytes, at each place of the last line: the text
  // ends there, and what comes before it reads as it always did.
  for (std::size_t at = 0; at < 70; ++at) {
    std::string last(70, 'w');
    last[at] = '\x1a';
    s.Write("t.ini", std::string(500, 'p') + "\r\n" + last + "\r\n");
    PlatformFile* f = OpenFile("T.INI", "r");
    ASSERT_NE(f, nullptr);
    bool wanted[256] = {};
    wanted[static_cast<unsigned char>('[')] = true;
    EXPECT_EQ(SkipPlainLines(f, wanted), 502) << at;
    std::string line;
    EXPECT_EQ(ReadFileLine(f, 0, line), at > 0) << at;
    EXPECT_EQ(line, last.substr(0, at)) << at;
    EXPECT_FALSE(ReadFileLine(f, 0, line));
    CloseFile(f);
  }
}

TEST(Files, SkipPlainLinesStopsWhereTheReadAheadEnds) {
  bool wanted[256] = {};
  wanted[static_cast<unsigned char>('[')] = true;
  Scratch s;
  std::string disk;
  for (int i = 0; disk.size() < 3 * kReadBuffer + kReadBuffer / 2; ++i) {
    disk += (i % 97 ? "k" : "[s") + std::to_string(i) + std::string(i % 70, 'v') + "\r\n";
  }
  s.Write("in.ini", disk + "end\r\n");
  UseDrives("C=" + s.root, s.root);
  PlatformFile* in = OpenFile("IN.INI", "r");
  PlatformFile* out = OpenFile("OUT.INI", "w");
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  int ends = 0;
  for (;;) {
    long before = TellFile(in);
    bool ahead_ended = false;
    long after = SkipPlainLines(in, wanted, 0, &ahead_ended);
    ASSERT_GE(after, before);
    ASSERT_TRUE(CopyBytes(in, before, after - before, out));
    if (ahead_ended) {
      ++ends;
      continue;
    }
    std::string line;
    if (!ReadFileLine(in, 0, line)) break;
    ASSERT_TRUE(CopyBytes(in, TellFile(in) - static_cast<long>(line.size()) - 1,
                          static_cast<long>(line.size()) + 1, out));
  }
  EXPECT_GE(ends, 3);  // more than three buffers
  EXPECT_TRUE(CloseFile(out));
  EXPECT_TRUE(CloseFile(in));
  EXPECT_EQ(s.Read("OUT.INI"), disk + "end\r\n");
}

TEST(Files, SkipPlainLinesPassesALineCutByTheBufferEndAndStopsAtALongerOne) {
  bool wanted[256] = {};
  wanted[static_cast<unsigned char>('[')] = true;
  Scratch s;
  // Lines of three quarters of the buffer: the second one is cut by the end
  // of the first buffer; then one of more than two buffers.
  std::string line200(kReadBuffer * 3 / 4, 'x'), line600(kReadBuffer * 9 / 4, 'y');
  s.Write("long.ini",
          "a=1\r\n" + line200 + "\r\n" + line200 + "\r\n[x]\r\n" + line600 + "\r\nb\r\n");
  UseDrives("C=" + s.root, s.root);
  PlatformFile* f = OpenFile("LONG.INI", "r");
  ASSERT_NE(f, nullptr);
  long header = static_cast<long>(5 + 2 * (line200.size() + 2));
  EXPECT_EQ(SkipPlainLines(f, wanted), header);
  std::string line;
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  EXPECT_EQ(line, "[x]\n");
  // A line longer than the buffer is left to be read in pieces.
  EXPECT_EQ(SkipPlainLines(f, wanted), header + 5);
  ASSERT_TRUE(ReadFileLine(f, 0, line));
  EXPECT_EQ(line, line600 + "\n");
  EXPECT_EQ(SkipPlainLines(f, wanted), header + 5 + static_cast<long>(line600.size() + 2 + 3));
  EXPECT_TRUE(CloseFile(f));
}

TEST(Files, LinesCutByALimitAreWhatACharacterByCharacterReadGives) {
  // The reference: one character at a time, a CR right before a line feed
  // dropped, a Ctrl-Z ending the text.
  auto model = [](const std::string& disk, std::size_t limit) {
    std::vector<std::string> out;
    std::size_t i = 0;
    for (;;) {
      std::string line;
      bool z = false;
      while (line.size() + 1 < limit && i < disk.size()) {
        char c = disk[i];
        if (c == 26) {
          z = true;
          break;
        }
        if (c == '\r' && i + 1 < disk.size() && disk[i + 1] == '\n') {
          ++i;
          continue;
        }
        line += c;
        ++i;
        if (c == '\n') break;
      }
      if (!line.empty()) out.push_back(line);
      if (line.empty() || z) break;
    }
    return out;
  };
  Scratch s;
  std::string disk;
  unsigned seed = 7;
  const char pieces[] = {'a', 'b', '\r', '\n', 'c', '\r', '\n', 'd'};
  while (disk.size() < 2 * kReadBuffer + kReadBuffer / 3) {
    seed = seed * 1103515245u + 12345u;
    disk += pieces[(seed >> 16) % sizeof pieces];
    if ((seed >> 8) % 97 == 0) disk += std::string((seed >> 4) % 700, 'x');
  }
  disk +=
      "end\r\x1a"
      "hidden\r\n";
  s.Write("cut.txt", disk);
  UseDrives("C=" + s.root, s.root);
  for (std::size_t limit : {2, 3, 80, 256, 70000}) {
    EXPECT_EQ(ReadLines("CUT.TXT", "r", limit), model(disk, limit)) << limit;
  }
}
