// One INI line as the merge reads it: a piece at a time, so that no line
// is held whole, with the three tests the copy makes of a line.
#ifndef KIT_STEPS_INI_LINE_H
#define KIT_STEPS_INI_LINE_H

#include <cstddef>
#include <string>

#include "platform/files.h"

// A line is read a piece at a time: the copy holds at most this much of it,
// and copies a longer line as it lies on the disk.
inline constexpr std::size_t kHeadLimit = 1 << 18;
// The most of a key or a token that is kept: longer than any name it is
// compared with (a script line holds 255 characters).
inline constexpr std::size_t kKeep = 256;

// One INI line as the copy sees it: where it lies, and the parts of it that
// the copy's tests look at.
struct IniLine {
  std::string head;            // as ReadFileLine gives it, at most kHeadLimit - 1 characters
  long long before = 0, after = 0;  // where it lies on the disk
  long long size = 0;               // its length as read, the line feed included
  bool ends = false;           // it has a line feed
  bool whole = true;           // the head is the whole line
  // A longer line's parts that the tests look at:
  std::string key;  // the first kKeep characters of its key (KeySpan)
  std::size_t key_size = 0;
  std::string token;  // the first kKeep characters of its first token (TokenSpan)
  std::size_t token_size = 0;
  bool header = false;  // IsHeaderLine
};

// Reads one INI line; what lies behind its head is read and dropped. False
// at the end of the file.
bool ReadIniLine(PlatformFile* ini, IniLine& line);

// Is the line's key `upper` (already upper-cased) when upper-cased?
bool KeyIs(const IniLine& line, const std::string& upper);
// IsHeaderLine of the whole line.
bool LineIsHeader(const IniLine& line);
// The line's first token: its first kKeep characters in `token`, its length
// as the result.
std::size_t LineToken(const IniLine& line, std::string& token);
// The line's key upper-cased in `key`, when it is at most `most`
// characters long (false, and `key` unset, when longer).
bool UpperKey(const IniLine& line, std::size_t most, std::string& key);
// Is a key or a token of `size` characters, of which `part` holds the first,
// `upper` (already upper-cased) when upper-cased?
bool PartIs(const std::string& part, std::size_t size, const std::string& upper);

// --- The rules for single lines, for the merge and its tests ----------------

// The key the copy matches: the INI line upper-cased up to its first ']',
// leading ']' passed over; a line feed is part of it.
std::string IniKey(const std::string& line);

// The first token of an [EXTENSIONS] line, upper-cased: a run of characters
// other than space, '=', tab and ']'. A line feed is part of it; empty when
// the line has none.
std::string FirstToken(const std::string& line);

// A section header: the line's first character that is not a space or tab
// is '['.
bool IsHeaderLine(const std::string& line);

#endif
