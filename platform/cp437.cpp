/*
 * Converts text between code page 437 bytes and Unicode, as UTF-8 or UTF-16, and folds bytes to
 * upper case. Bytes below 0x80 stand for themselves; the upper half goes through one table,
 * indexed on the way out and searched on the way back, so both directions agree. The whole-text
 * routines loop over the single-character ones and share no state that changes. Conversion to
 * Unicode has a result for every byte, while the way back stops with false at the first character
 * the table lacks.
 */
#include "platform/cp437.h"

namespace {

// Indexed by the byte minus 0x80: byte 0x90 takes entry 0x10, which is 0x00C9. No entry is below
// 0x80, so a search here cannot clash with the bytes that stand for themselves, and none is above
// 0xFFFF, so three UTF-8 bytes are enough.
const unsigned short kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// 0xC9 gives 0xC3 0x89 and 0x2554 gives 0xE2 0x95 0x94. There is no four-byte form, so a code
// point above 0xFFFF must not be passed in.
void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// A result folds to itself, so folding twice changes nothing. Folder lookups use the folded text
// as their key, so a pair added or dropped here changes which host names match.
unsigned char Cp437Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  switch (c) {
    case 0x81: return 0x9A;  // ü Ü
    case 0x82: return 0x90;  // é É
    case 0x84: return 0x8E;  // ä Ä
    case 0x86: return 0x8F;  // å Å
    case 0x87: return 0x80;  // ç Ç
    case 0x91: return 0x92;  // æ Æ
    case 0x94: return 0x99;  // ö Ö
    case 0xA4: return 0xA5;  // ñ Ñ
    case 0xE5: return 0xE4;  // σ Σ
    case 0xED: return 0xE8;  // φ Φ
    default: return c;
  }
}

std::string Cp437UpperText(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(Cp437Upper(static_cast<unsigned char>(c)));
  return out;
}

unsigned Cp437ToUnicode(unsigned char c) { return c < 0x80 ? c : kCp437High[c - 0x80]; }

// Repeats the encoding of AppendUtf8 on a plain buffer, because the PutText that must not allocate
// calls it.
std::size_t Cp437CharAsUtf8(unsigned char c, char* out) {
  unsigned cp = Cp437ToUnicode(c);
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (cp >> 12));
  out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  return 3;
}

void AppendCp437AsUtf8(const std::string& text, std::string& out) {
  // Two bytes per character is only an estimate; a text full of box characters takes three each
  // and makes the string grow again.
  out.reserve(out.size() + text.size() * 2);
  for (unsigned char c : text) AppendUtf8(out, Cp437ToUnicode(c));
}

bool UnicodeToCp437(unsigned code_point, unsigned char& c) {
  if (code_point < 0x80) {
    c = static_cast<unsigned char>(code_point);
    return true;
  }
  // When nothing matches, c is left as it was, so a caller must not use it after false.
  for (unsigned i = 0; i < 128; ++i) {
    if (kCp437High[i] == code_point) {
      c = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  return false;
}

std::string Cp437ToUtf8(const std::string& text) {
  std::string out;
  AppendCp437AsUtf8(text, out);
  return out;
}

// The bytes 0xC3 0x89 give 3, then (3 << 6) | 9 = 0xC9, which is byte 0x90. After false, out may
// hold the part converted so far. It is cleared first, so it must not be the same string as text.
bool Utf8ToCp437(const std::string& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    unsigned cp;
    std::size_t len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1Fu;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0Fu;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07u;
      len = 4;
    } else {
      return false;
    }
    // Has to come before the loop below, which reads len - 1 bytes past this one.
    if (i + len > text.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      unsigned char cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cont & 0x3Fu);
    }
    // Overlong forms are not UTF-8.
    static const unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // 0xC0 0x80 decodes to 0 with length 2; the least for that length is 0x80, so it is refused.
    if (cp < kLeast[len]) return false;
    unsigned char c;
    // Also turns away surrogates and whatever a four-byte form yields, since the table holds none
    // of them; no separate range check is needed.
    if (!UnicodeToCp437(cp, c)) return false;
    out += static_cast<char>(c);
    i += len;
  }
  return true;
}

std::u16string Cp437ToUtf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  // Every character of code page 437 lies in the Basic Multilingual Plane.
  for (unsigned char c : text) out += static_cast<char16_t>(Cp437ToUnicode(c));
  return out;
}

bool Utf16ToCp437(const std::u16string& text, std::string& out) {
  out.clear();
  for (char16_t u : text) {
    unsigned char c;
    if (!UnicodeToCp437(u, c)) return false;  // surrogates included
    out += static_cast<char>(c);
  }
  return true;
}
