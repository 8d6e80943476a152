// Code page 437, the PC's character set, and Unicode.
#ifndef KIT_PLATFORM_CP437_H
#define KIT_PLATFORM_CP437_H

#include <cstddef>
#include <string>

// The Unicode code point of a code page 437 byte (0 to 127 stand for
// themselves).
unsigned Cp437ToUnicode(unsigned char c);

// The code page 437 byte of a Unicode code point; false when it has none.
bool UnicodeToCp437(unsigned code_point, unsigned char& c);

// The upper case of a code page 437 byte: a to z, and the letters whose
// two cases code page 437 both has (é and É, ü and Ü, σ and Σ, ...), as
// DOS's country table and Windows fold names. Every other byte is itself.
unsigned char Cp437Upper(unsigned char c);
// The same for a whole text, as names are compared.
std::string Cp437UpperText(const std::string& text);

// One code page 437 byte as UTF-8 into `out` (room for 3 bytes): the count.
std::size_t Cp437CharAsUtf8(unsigned char c, char* out);

// Appends `text`, code page 437, to `out` as UTF-8.
void AppendCp437AsUtf8(const std::string& text, std::string& out);
std::string Cp437ToUtf8(const std::string& text);
// UTF-8 `text` as code page 437 in `out`; false when it is not valid UTF-8
// or holds a character code page 437 does not have.
bool Utf8ToCp437(const std::string& text, std::string& out);

// The same with UTF-16, the system's wide text on Windows.
std::u16string Cp437ToUtf16(const std::string& text);
bool Utf16ToCp437(const std::u16string& text, std::string& out);

#endif
