/*
 * Turns a picture typed as text into the bytes of a Windows icon with one 16-colour image. Each
 * character of the drawing is one pixel; PaletteIndexOf translates it into a palette position, and
 * EncodeIcon writes the directory, the bitmap header, the palette, the colour rows and the
 * transparency mask in that order. The sizes and the offset in the headers are computed before any
 * byte is written, so they must be kept in step with what follows them.
 */
#include "icon_image.h"

namespace grplink {

// The position in this table is the number stored for a pixel, so reordering it recolours nothing
// only if the palette is written from the same table, as it is. Black must stay first, because
// transparent pixels are written as 0.
const PaletteColour kIconPalette[kIconColours] = {
    {'k', 0x00, 0x00, 0x00}, {'r', 0x80, 0x00, 0x00}, {'g', 0x00, 0x80, 0x00},
    {'o', 0x80, 0x80, 0x00}, {'n', 0x00, 0x00, 0x80}, {'p', 0x80, 0x00, 0x80},
    {'t', 0x00, 0x80, 0x80}, {'s', 0xC0, 0xC0, 0xC0}, {'d', 0x80, 0x80, 0x80},
    {'R', 0xFF, 0x00, 0x00}, {'G', 0x00, 0xFF, 0x00}, {'Y', 0xFF, 0xFF, 0x00},
    {'B', 0x00, 0x00, 0xFF}, {'M', 0xFF, 0x00, 0xFF}, {'C', 0x00, 0xFF, 0xFF},
    {'W', 0xFF, 0xFF, 0xFF},
};

// A group window: navy title bar, white client area, four items with their labels,
// and a grey shadow.
const char* const kIconDrawing[kIconSize] = {
    "................................", "................................",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.", ".knnnnnnnnnnnnnnnnnnnnnnnnnnnnk.",
    ".knnWWWWWWWWWWWWWWnnnnnnnsddsnkd", ".knnWWWWWWWWWWWWWWnnnnnnnsddsnkd",
    ".knnnnnnnnnnnnnnnnnnnnnnnnnnnnkd", ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkd",
    ".kWWWWWWWWWWWWWWWWWWWWWWWWWWWWkd", ".kWWWWWWWWWWWWWWWWWWWWWWWWWWWWkd",
    ".kWWWkkkkkkkkWWWWWkkkkkkkkWWWWkd", ".kWWWkRRRRRRkWWWWWkGGGGGGkWWWWkd",
    ".kWWWkRYYRRRkWWWWWkGYYGGGkWWWWkd", ".kWWWkRYYRRRkWWWWWkGYYGGGkWWWWkd",
    ".kWWWkRRRRRRkWWWWWkGGGGGGkWWWWkd", ".kWWWkkkkkkkkWWWWWkkkkkkkkWWWWkd",
    ".kWWWWWWWWWWWWWWWWWWWWWWWWWWWWkd", ".kWWWWddddddWWWWWWWddddddWWWWWkd",
    ".kWWWWWWWWWWWWWWWWWWWWWWWWWWWWkd", ".kWWWkkkkkkkkWWWWWkkkkkkkkWWWWkd",
    ".kWWWkBBBBBBkWWWWWkMMMMMMkWWWWkd", ".kWWWkBYYBBBkWWWWWkMYYMMMkWWWWkd",
    ".kWWWkBYYBBBkWWWWWkMYYMMMkWWWWkd", ".kWWWkBBBBBBkWWWWWkMMMMMMkWWWWkd",
    ".kWWWkkkkkkkkWWWWWkkkkkkkkWWWWkd", ".kWWWWWWWWWWWWWWWWWWWWWWWWWWWWkd",
    ".kWWWWddddddWWWWWWWddddddWWWWWkd", ".kWWWWWWWWWWWWWWWWWWWWWWWWWWWWkd",
    ".kWWWWWWWWWWWWWWWWWWWWWWWWWWWWkd", ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkd",
    "...ddddddddddddddddddddddddddddd", "................................",
};

// Case matters: 'g' is dark green and 'G' bright green. Transparent gives -1 and an unknown
// character -2, so the mask can tell them apart.
int PaletteIndexOf(char key) {
  if (key == '.') return -1;
  for (int i = 0; i < kIconColours; ++i) {
    if (kIconPalette[i].key == key) return i;
  }
  return -2;
}

namespace {

// Low byte first, as the icon format requires: 40 becomes 28 00 in hex.
void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, unsigned long value) {
  Put16(out, static_cast<unsigned>(value & 0xFFFF));
  Put16(out, static_cast<unsigned>((value >> 16) & 0xFFFF));
}

}  // namespace

std::vector<std::uint8_t> EncodeIcon() {
  constexpr unsigned kHeaderSize = 40;
  constexpr unsigned kPaletteSize = kIconColours * 4;
  constexpr unsigned kXorRow = kIconSize / 2;  // 4 bits a pixel; 16 bytes, already aligned
  constexpr unsigned kAndRow = 4;              // 1 bit a pixel, rows padded to 4 bytes
  // 40 + 64 + (16 + 4) * 32 = 744 bytes, which the directory entry states as the image's size.
  constexpr unsigned kImageSize = kHeaderSize + kPaletteSize + (kXorRow + kAndRow) * kIconSize;
  constexpr unsigned kDirectorySize = 6 + 16;

  std::vector<std::uint8_t> out;
  out.reserve(kDirectorySize + kImageSize);

  // Icon directory with its one entry.
  Put16(out, 0);  // reserved
  Put16(out, 1);  // type: icon
  Put16(out, 1);  // one image
  out.push_back(kIconSize);
  out.push_back(kIconSize);
  out.push_back(kIconColours);
  out.push_back(0);  // reserved
  Put16(out, 1);     // planes
  Put16(out, 4);     // bits a pixel
  Put32(out, kImageSize);
  // The image starts right behind the directory, at byte 22.
  Put32(out, kDirectorySize);

  // Bitmap header: the height counts the colour image and the mask together.
  Put32(out, kHeaderSize);
  Put32(out, kIconSize);
  Put32(out, kIconSize * 2);
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, 0);  // no compression
  Put32(out, (kXorRow + kAndRow) * kIconSize);
  // The last four fields are the two resolutions and the two colour counts; a zero count means the
  // full 16 colours.
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);

  for (const PaletteColour& c : kIconPalette) {
    out.push_back(c.blue);
    out.push_back(c.green);
    out.push_back(c.red);
    out.push_back(0);
  }

  // Rows are stored bottom-up. Transparent pixels are black in the colour image
  // and set in the mask.
  for (int y = kIconSize - 1; y >= 0; --y) {
    for (int x = 0; x < kIconSize; x += 2) {
      const int left = PaletteIndexOf(kIconDrawing[y][x]);
      const int right = PaletteIndexOf(kIconDrawing[y][x + 1]);
      // The left pixel takes the high four bits. The row starting ".knn" gives 0x00 and then 0x44,
      // navy being number 4.
      out.push_back(
          static_cast<std::uint8_t>(((left < 0 ? 0 : left) << 4) | (right < 0 ? 0 : right)));
    }
  }
  for (int y = kIconSize - 1; y >= 0; --y) {
    for (unsigned byte = 0; byte < kAndRow; ++byte) {
      std::uint8_t bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        // The leftmost pixel is the highest bit. A row with only its two end pixels transparent
        // gives 80 00 00 01 in hex.
        if (PaletteIndexOf(kIconDrawing[y][byte * 8 + bit]) == -1) {
          bits = static_cast<std::uint8_t>(bits | (0x80 >> bit));
        }
      }
      out.push_back(bits);
    }
  }
  return out;
}

}  // namespace grplink
