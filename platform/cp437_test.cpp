#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, EveryByteGoesToUnicodeAndBack) {
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    std::string back;
    ASSERT_TRUE(Utf8ToCp437(Cp437ToUtf8(one), back)) << b;
    EXPECT_EQ(back, one) << b;
    ASSERT_TRUE(Utf16ToCp437(Cp437ToUtf16(one), back)) << b;
    EXPECT_EQ(back, one) << b;
  }
}

TEST(Cp437, KnownCharacters) {
  EXPECT_EQ(Cp437ToUtf8("CAF\x90"), "CAF\xC3\x89");  // É
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "╔═╗");
  EXPECT_EQ(Cp437ToUtf16("\x90"), std::u16string(1, u'\u00C9'));
}

TEST(Cp437, TextThatIsNotUtf8OrHasNoPcCharacterIsRefused) {
  std::string out;
  const char* bad[] = {
      "CAF\x90",           // a code page 437 byte, not UTF-8
      "\xC3",              // cut short
      "\xC0\x80",          // overlong
      "\xE2\x82\xAC",      // the euro sign: not in code page 437
      "\xF0\x9F\x98\x80",  // beyond the Basic Multilingual Plane
  };
  for (const char* text : bad) EXPECT_FALSE(Utf8ToCp437(text, out)) << text;
  EXPECT_FALSE(Utf16ToCp437(std::u16string(1, u'\u20AC'), out));
  EXPECT_FALSE(Utf16ToCp437(std::u16string(1, static_cast<char16_t>(0xD83D)), out));
}

// Names are folded with code page 437's letter pairs, as Windows folds them,
// on both builds alike.
TEST(Cp437, UpperCaseTakesTheLetterPairs) {
  const unsigned char kPairs[][2] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
                                     {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
                                     {0xE5, 0xE4}, {0xED, 0xE8}};
  bool lower[256] = {};
  for (const auto& pair : kPairs) {
    lower[pair[0]] = true;
    EXPECT_EQ(Cp437Upper(pair[0]), pair[1]) << int(pair[0]);
    EXPECT_EQ(Cp437Upper(pair[1]), pair[1]) << int(pair[1]);
  }
  for (int c = 'a'; c <= 'z'; ++c) {
    lower[c] = true;
    EXPECT_EQ(Cp437Upper(static_cast<unsigned char>(c)), c - 'a' + 'A');
  }
  // Every other byte, accented letters without a capital among them (â, ß),
  // stays itself.
  for (int c = 0; c < 256; ++c) {
    if (!lower[c]) {
      EXPECT_EQ(Cp437Upper(static_cast<unsigned char>(c)), c) << c;
    }
  }
  EXPECT_EQ(Cp437UpperText("caf\x82 \x83t\xE5"), "CAF\x90 \x83T\xE4");
}

}  // namespace
