// Writes the sample LHARC.PIF of the demo's C: drive: a Windows 3.0
// program information file of 545 bytes in the published layout, the
// standard DOS block (369 bytes) and the "MICROSOFT PIFEX", "WINDOWS 386
// 3.0" and "WINDOWS 286 3.0" sections behind it. The program file name is
// where an older archiver installation put LHARC.EXE; the installer
// rewrites that field at its stop.
//
// Usage: make_sample_pif OUTPUT
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> pif(545, 0);

void Put(std::size_t at, const std::string& text) {
  std::memcpy(&pif[at], text.data(), text.size());
}
void PutPadded(std::size_t at, std::size_t size, const std::string& text, char pad) {
  std::memset(&pif[at], pad, size);
  Put(at, text);
}
void Word(std::size_t at, unsigned value) {
  pif[at] = static_cast<unsigned char>(value & 0xFF);
  pif[at + 1] = static_cast<unsigned char>(value >> 8);
}
// A section heading: name (16 bytes), next heading, data offset, data size.
void Heading(std::size_t at, const char* name, unsigned next, unsigned data, unsigned size) {
  Put(at, name);
  Word(at + 16, next);
  Word(at + 18, data);
  Word(at + 20, size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_pif OUTPUT\n");
    return 2;
  }
  // The DOS block, 0x000 to 0x170.
  PutPadded(0x002, 30, "LHarc Archiver", ' ');  // window title
  Word(0x020, 640);                             // memory required at most, KB
  Word(0x022, 128);                             // memory required at least, KB
  Put(0x024, "C:\\UTILS\\ARCHIVE\\LHARC.EXE");  // program file name, 63 bytes
  pif[0x063] = 0x10;                            // close window on exit
  // 0x065 start-up directory and 0x0A5 parameters stay empty (64 bytes each).
  pif[0x0E5] = 0x7F;  // video mode: text
  pif[0x0E6] = 1;     // screen pages
  pif[0x0E7] = 0x00;  // first interrupt vector
  pif[0x0E8] = 0xFF;  // last interrupt vector
  pif[0x0E9] = 25;    // rows
  pif[0x0EA] = 80;    // columns
  Word(0x0ED, 7);     // system memory
  // 0x0EF shared program path, 0x12F shared data file: empty.
  Word(0x16F, 0x0000);  // program flags
  unsigned sum = 0;
  for (std::size_t i = 0x002; i <= 0x170; ++i) sum += pif[i];
  pif[0x001] = static_cast<unsigned char>(sum & 0xFF);  // checksum of the DOS block

  Heading(0x171, "MICROSOFT PIFEX", 0x187, 0x000, 0x171);
  Heading(0x187, "WINDOWS 386 3.0", 0x205, 0x19D, 0x068);
  Word(0x19D + 0x00, 640);     // conventional memory at most, KB
  Word(0x19D + 0x02, 128);     // conventional memory at least, KB
  Word(0x19D + 0x04, 100);     // foreground priority
  Word(0x19D + 0x06, 50);      // background priority
  Word(0x19D + 0x08, 1024);    // EMS memory at most, KB
  Word(0x19D + 0x0C, 1024);    // XMS memory at most, KB
  Word(0x19D + 0x10, 0x0008);  // flags: windowed
  Heading(0x205, "WINDOWS 286 3.0", 0xFFFF, 0x21B, 0x006);
  // The 286 section: XMS at most and at least, flags; all zero.

  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(pif.data(), 1, pif.size(), out) != pif.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "make_sample_pif: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
