/*
 * Finds the key and first token of an INI line and tells whether the line is a section header.
 * ReadIniLine keeps a line of fewer than 262,143 characters whole in head; a longer one is read in
 * pieces, from which LookAt gathers the same answers without keeping the text. The query functions
 * choose by whole between the head and the gathered parts, so a successful ReadIniLine must come
 * first.
 */
#include "installer/steps/ini_line.h"

#include <algorithm>
#include <cstring>

#include "installer/engine/text.h"

namespace {

// Where the key of an INI line lies: [begin, end).
void KeySpan(const std::string& line, std::size_t& begin, std::size_t& end) {
  // "]]ABC]x" gives [2, 5). Without a closing ']' the key runs to the end of the line, line feed
  // included; a line of ']' alone gives an empty key.
  begin = 0;
  while (begin < line.size() && line[begin] == ']') ++begin;
  const char* p =
      static_cast<const char*>(std::memchr(line.data() + begin, ']', line.size() - begin));
  end = p ? static_cast<std::size_t>(p - line.data()) : line.size();
}

// Does the span equal `upper` (already upper-cased) when upper-cased?
bool SpanIs(const std::string& line, std::size_t begin, std::size_t end, const std::string& upper) {
  if (end - begin != upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    if (UpperChar(line[begin + i]) != upper[i]) return false;
  }
  return true;
}

// The line feed is no separator, so an empty line still has a token of length 1, the line feed
// itself.
bool TokenSeparator(char c) { return c == ' ' || c == '=' || c == '\t' || c == ']'; }

void TokenSpan(const std::string& line, std::size_t& begin, std::size_t& end) {
  begin = 0;
  while (begin < line.size() && TokenSeparator(line[begin])) ++begin;
  end = begin;
  while (end < line.size() && !TokenSeparator(line[end])) ++end;
}

// The parts of a line longer than its head, gathered piece by piece by the
// rules of KeySpan, TokenSpan and IsHeaderLine.
struct LongLook {
  int key = 0, token = 0;  // 0 before it, 1 in it, 2 past it
  bool blanks = true;      // only spaces and tabs so far
};

// The state in look lasts from one piece to the next, so a key or token split between two pieces
// is gathered as one.
void LookAt(IniLine& line, LongLook& look, const std::string& piece) {
  for (char c : piece) {
    if (look.key == 0 && c != ']') look.key = 1;
    if (look.key == 1) {
      if (c == ']') {
        look.key = 2;
      } else if (line.key_size++ < kKeep) {
        line.key += c;
      }
    }
    if (look.token == 0 && !TokenSeparator(c)) look.token = 1;
    if (look.token == 1) {
      if (TokenSeparator(c)) {
        look.token = 2;
      } else if (line.token_size++ < kKeep) {
        line.token += c;
      }
    }
    if (look.blanks && c != ' ' && c != '\t') {
      look.blanks = false;
      line.header = c == '[';
    }
    // A size above kKeep says only that the part is longer than what is kept; counting may stop
    // there, so it need not be the true length.
    bool key_known = look.key == 2 || line.key_size > kKeep;
    bool token_known = look.token == 2 || line.token_size > kKeep;
    if (key_known && token_known && !look.blanks) return;
  }
}

}  // namespace

bool ReadIniLine(PlatformFile* ini, IniLine& line) {
  line.before = TellFile(ini);
  if (!ReadFileLine(ini, kHeadLimit, line.head)) return false;
  line.size = static_cast<long long>(line.head.size());
  line.ends = line.head.back() == '\n';
  // A head of 262,143 characters without a line feed may go on. If the file ends exactly there,
  // the loop below reads nothing more and the parts gathered from the head still answer.
  bool more = !line.ends && line.head.size() + 1 == kHeadLimit;
  line.whole = !more;
  if (more) {
    line.key.clear();
    line.token.clear();
    line.key_size = line.token_size = 0;
    line.header = false;
    LongLook look;
    LookAt(line, look, line.head);
    std::string rest;
    while (more && ReadFileLine(ini, kHeadLimit, rest)) {
      LookAt(line, look, rest);
      line.size += static_cast<long long>(rest.size());
      line.ends = rest.back() == '\n';
      more = !line.ends && rest.size() + 1 == kHeadLimit;
    }
  }
  line.after = TellFile(ini);
  return true;
}

// The name in upper must not be longer than kKeep, since part holds no more characters than that.
bool PartIs(const std::string& part, std::size_t size, const std::string& upper) {
  return size == upper.size() && SpanIs(part, 0, size, upper);
}

bool KeyIs(const IniLine& line, const std::string& upper) {
  if (!line.whole) return PartIs(line.key, line.key_size, upper);
  std::size_t b, e;
  KeySpan(line.head, b, e);
  return SpanIs(line.head, b, e, upper);
}

bool UpperKey(const IniLine& line, std::size_t most, std::string& key) {
  const std::string* from = &line.key;
  std::size_t b = 0, e = line.key_size;
  if (line.whole) {
    from = &line.head;
    KeySpan(line.head, b, e);
  }
  // For a line that is not whole, most must not exceed kKeep, or a cut key could pass for the full
  // one.
  if (e - b > most) return false;
  key.assign(*from, b, e - b);
  for (char& c : key) c = UpperChar(c);
  return true;
}

bool LineIsHeader(const IniLine& line) {
  return line.whole ? IsHeaderLine(line.head) : line.header;
}

std::size_t LineToken(const IniLine& line, std::string& token) {
  if (!line.whole) {
    token = line.token;
    return line.token_size;
  }
  std::size_t b, e;
  TokenSpan(line.head, b, e);
  // The length returned is the uncut one, so a caller can tell a 300-character token from its 256
  // kept characters.
  token.assign(line.head, b, std::min(e - b, kKeep));
  return e - b;
}

std::string IniKey(const std::string& line) {
  std::size_t b, e;
  KeySpan(line, b, e);
  return UpperText(line.substr(b, e - b));
}

std::string FirstToken(const std::string& line) {
  std::size_t b, e;
  TokenSpan(line, b, e);
  return UpperText(line.substr(b, e - b));
}

bool IsHeaderLine(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  return i != std::string::npos && line[i] == '[';
}
