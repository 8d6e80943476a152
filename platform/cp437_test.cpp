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

}  // namespace
