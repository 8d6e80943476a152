/*
 * Checks the icon drawing letter by letter, then checks that the bytes from EncodeIcon carry that
 * drawing. The header test pins sizes and offsets as literal numbers. The pixel test works out
 * each pixel's place by its own arithmetic and compares it with the palette index of the drawn
 * letter.
 */
#include "icon_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace grplink {
namespace {

// Low byte first, as .ico fields are stored; at() throws past the end, so a short file fails the
// test.
unsigned Read16(const std::vector<std::uint8_t>& b, size_t at) {
  return b.at(at) | (b.at(at + 1) << 8);
}

unsigned long Read32(const std::vector<std::uint8_t>& b, size_t at) {
  return Read16(b, at) | (static_cast<unsigned long>(Read16(b, at + 2)) << 16);
}

TEST(IconDrawing, Is32By32InPaletteColours) {
  std::set<char> used;
  for (int y = 0; y < kIconSize; ++y) {
    // An ASSERT, because the loop below reads 32 letters and would run past the end of a shorter
    // row.
    ASSERT_EQ(std::strlen(kIconDrawing[y]), static_cast<size_t>(kIconSize)) << "row " << y;
    for (int x = 0; x < kIconSize; ++x) {
      const char key = kIconDrawing[y][x];
      EXPECT_NE(PaletteIndexOf(key), -2) << "row " << y << " column " << x;
      used.insert(key);
    }
  }
  EXPECT_GT(used.size(), 4u);  // a picture, not a blank square
  EXPECT_EQ(used.count('.'), 1u);
}

TEST(IconDrawing, PaletteLettersAreDistinct) {
  std::set<char> keys;
  for (const PaletteColour& c : kIconPalette) keys.insert(c.key);
  EXPECT_EQ(keys.size(), static_cast<size_t>(kIconColours));
  EXPECT_EQ(keys.count('.'), 0u);
  EXPECT_EQ(PaletteIndexOf('?'), -2);
  EXPECT_EQ(PaletteIndexOf('.'), -1);
}

TEST(EncodeIcon, HeadersDescribeOne32By32SixteenColourImage) {
  const std::vector<std::uint8_t> ico = EncodeIcon();
  ASSERT_EQ(ico.size(), 6u + 16u + 40u + 64u + 512u + 128u);
  EXPECT_EQ(Read16(ico, 0), 0u);
  EXPECT_EQ(Read16(ico, 2), 1u);  // an icon, not a cursor
  EXPECT_EQ(Read16(ico, 4), 1u);
  EXPECT_EQ(ico[6], 32);
  EXPECT_EQ(ico[7], 32);
  EXPECT_EQ(ico[8], 16);
  EXPECT_EQ(Read16(ico, 10), 1u);
  EXPECT_EQ(Read16(ico, 12), 4u);
  EXPECT_EQ(Read32(ico, 14), ico.size() - 22);
  EXPECT_EQ(Read32(ico, 18), 22u);
  EXPECT_EQ(Read32(ico, 22), 40u);
  EXPECT_EQ(Read32(ico, 26), 32u);
  // Twice 32: this height counts the colour rows and the mask rows together.
  EXPECT_EQ(Read32(ico, 30), 64u);
  EXPECT_EQ(Read16(ico, 34), 1u);
  EXPECT_EQ(Read16(ico, 36), 4u);
  EXPECT_EQ(Read32(ico, 38), 0u);
  // Palette: blue, green, red, zero.
  EXPECT_EQ(ico[62 + 4 * 9 + 2], 0xFF);  // bright red's red
  EXPECT_EQ(ico[62 + 4 * 9 + 0], 0x00);
  EXPECT_EQ(ico[62 + 4 * 12 + 0], 0xFF);  // bright blue's blue
  EXPECT_EQ(ico[62 + 4 * 15 + 3], 0x00);
}

TEST(EncodeIcon, EveryPixelAndMaskBitMatchesTheDrawing) {
  const std::vector<std::uint8_t> ico = EncodeIcon();
  // Colour rows take 16 bytes, the left pixel of each pair in the high half; mask rows take 4
  // bytes, leftmost pixel in the top bit. For x = 5, y = 0, stored is 31: the colour is the low
  // half of byte 126 + 496 + 2 = 624, the mask bit 0x04 of byte 638 + 124 = 762.
  const size_t xor_at = 22 + 40 + 64;
  const size_t and_at = xor_at + 512;
  for (int y = 0; y < kIconSize; ++y) {
    const int stored = kIconSize - 1 - y;  // bottom-up
    for (int x = 0; x < kIconSize; ++x) {
      const std::uint8_t pair = ico[xor_at + stored * 16 + x / 2];
      const int colour = (x % 2 == 0) ? (pair >> 4) : (pair & 0x0F);
      const bool transparent = (ico[and_at + stored * 4 + x / 8] & (0x80 >> (x % 8))) != 0;
      const int expected = PaletteIndexOf(kIconDrawing[y][x]);
      if (expected == -1) {
        EXPECT_TRUE(transparent) << x << "," << y;
        EXPECT_EQ(colour, 0) << x << "," << y;
      } else {
        EXPECT_FALSE(transparent) << x << "," << y;
        EXPECT_EQ(colour, expected) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace grplink
