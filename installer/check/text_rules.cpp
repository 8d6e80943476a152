// The text of the lines: lengths, bytes, variables.
#include "installer/check/rules.h"
#include "installer/engine/expand.h"
#include "installer/engine/text.h"
#include "installer/steps/ask_path.h"
#include "installer/steps/pif_fixup.h"
#include "platform/cp437.h"

namespace {

// The longest line that draws no warning; the test is 'greater than', so 79 characters pass and 80
// do not.
const std::size_t kEditorWidth = 79;

// The length of the UTF-8 sequence at `i` and its character; 0 when the
// bytes there are not one.
std::size_t Utf8At(const std::string& line, std::size_t i, unsigned& cp) {
  // Plain char may be signed, which would make bytes from 0x80 on negative and defeat the range
  // tests below.
  const unsigned char c = static_cast<unsigned char>(line[i]);
  std::size_t extra = 0;
  // C0 and C1 are left out because they could only be overlong forms of ASCII. Lead bytes from F0
  // on return 0 as well, so a four-byte character makes LooksUtf8 answer false for the whole
  // script.
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
    cp = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2;
    cp = c & 0x0Fu;
  } else {
    return 0;
  }
  // i + extra is the index of the last byte needed, so a sequence cut off by the end of the line
  // counts as none.
  if (i + extra >= line.size()) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    const unsigned char b = static_cast<unsigned char>(line[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits. C3 A9 starts with 3 and gives 3 * 64 + 0x29 = 0xE9; E2 94
    // 80 goes from 2 to 0x94 and then to 0x2500, a box line.
    cp = (cp << 6) | (b & 0x3Fu);
  }
  return extra + 1;
}

// Characters a script author types: Latin letters, punctuation, boxes.
bool Likely(unsigned cp) {
  // The ranges tell real UTF-8 from code page 437 bytes that merely form a valid pair: CD BB
  // decodes to 0x37B, which lies outside them. 0xFEFF is the byte order mark.
  return (cp >= 0xA0 && cp <= 0x24F) || (cp >= 0x2000 && cp <= 0x20CF) ||
         (cp >= 0x2500 && cp <= 0x25FF) || cp == 0xFEFF;
}

// Is the script UTF-8 text? Every byte from 128 on belongs to a sequence
// of a likely character. Code page 437 text, with its box lines, seldom is.
bool LooksUtf8(const Script& script) {
  // Stays false for a script of plain ASCII, which then needs no search for UTF-8 text in its
  // lines.
  bool any = false;
  for (const std::string& line : script.lines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (static_cast<unsigned char>(line[i]) < 0x80) continue;
      unsigned cp = 0;
      std::size_t n = Utf8At(line, i, cp);
      // One byte that does not fit settles it for the whole script, and comment lines count here
      // too.
      if (n == 0 || !Likely(cp)) return false;
      any = true;
      // The loop adds one more, so the next byte looked at is the first after the sequence.
      i += n - 1;
    }
  }
  return any;
}

// The first UTF-8 sequence of the line; empty for none.
std::string Utf8Run(const std::string& line) {
  // ASCII bytes give 0 and are passed over. The result is a single character, enough to quote in a
  // message even when the line holds more.
  for (std::size_t i = 0; i < line.size(); ++i) {
    unsigned cp = 0;
    std::size_t n = Utf8At(line, i, cp);
    if (n > 0) return line.substr(i, n);
  }
  return std::string();
}

// LHARC.PIF is patched at every stop from A and B; a script that asks one
// of them, or names LHARC, means it to be.
void CheckPifVariables(const Script& script, const ScriptFacts& facts,
                       std::vector<Diagnostic>& out) {
  const bool a = facts.asked.count('A') > 0, b = facts.asked.count('B') > 0;
  // Index of the first such line, or -1 while none is found; the report is placed on one of them.
  int mention = -1, question_a = -1, question_b = -1;
  for (std::size_t i = 0; i < script.lines.size(); ++i) {
    const int n = static_cast<int>(i);
    if (facts.kind[i] == LineKind::kQuestion) {
      std::size_t at = QuestionNameAt(script.lines[i]);
      unsigned char name =
          at == std::string::npos ? 0 : FoldName(static_cast<unsigned char>(script.lines[i][at]));
      if (name == 'A' && question_a < 0) question_a = n;
      if (name == 'B') {
        if (question_b < 0) question_b = n;
        // The default, when Enter takes it, must fit the PIF's field.
        std::string d = LineText(script, n + 1);
        // No answers exist while checking, so the default is expanded with an empty table.
        // Expansion has to come before measuring, because a doubled backslash in the script counts
        // as one character in the path.
        static const VarTable kNoVariables;
        ExpandText(d, kNoVariables, false);
        // Text after the first line break that follows some other character is not counted. A
        // default made of nothing but line breaks is left as it is.
        std::size_t first = d.find_first_not_of('\n');
        if (first != std::string::npos && d.find('\n', first) != std::string::npos) {
          d.resize(d.find('\n', first));
        }
        // The name adds 10 characters and one more is reserved: 52 + 10 + 1 = 63 still fits, 53
        // makes 64 and is reported. This runs for each question for B, not just the first.
        if (d.size() + std::string("\\LHARC.EXE").size() + 1 > kPifNameSize) {
          Report(out, script, n, false, "pif-field",
                 "the default of B is " + std::to_string(d.size()) +
                     " characters long: LHARC.EXE in it does not fit LHARC.PIF's program field "
                     "(B may hold 52 characters), so the PIF is left as it was; choose a "
                     "shorter directory");
        }
      }
    }
    // The search ignores case and covers commands as well as questions, so a COPY of LHARC.EXE
    // under [DOS] is a mention.
    if (mention < 0 && facts.kind[i] != LineKind::kOutside && facts.kind[i] != LineKind::kComment &&
        UpperText(script.lines[i]).find("LHARC") != std::string::npos) {
      mention = n;
    }
  }
  // Equal flags mean both or neither. Both is complete; neither matters only when LHARC is
  // mentioned.
  if (a == b && (a || mention < 0)) return;
  const char* missing = a ? "B" : "A";
  // With one variable asked, the report goes to its question; with neither, A is called missing
  // and the report goes to the mention. This relies on facts.asked agreeing with the question
  // lines, or the index would still be -1.
  int at = a ? question_a : b ? question_b : mention;
  Report(out, script, at, false, "pif-variables",
         std::string("variable ") + missing +
             " is never asked, so LHARC.PIF is not patched when the installation ends (it lies "
             "in directory A and is pointed at LHARC.EXE in directory B); ask it with '%" +
             missing + ": prompt'");
}

}  // namespace

// Judges the encoding once for the whole script, then takes the lines one by one for length and
// UTF-8 text. The PIF check follows the loop because it weighs questions from all over the script.
void CheckText(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out) {
  const bool utf8_script = LooksUtf8(script);
  for (std::size_t i = 0; i < script.lines.size(); ++i) {
    const int n = static_cast<int>(i);
    const std::string& line = script.lines[i];
    // Pieces of one overlong line share a number in file_lines. The first piece is cut but not
    // continued and carries the error; later pieces get no length report of their own.
    const bool continued = i > 0 && script.file_lines[i - 1] == script.file_lines[i];
    const bool cut =
        i + 1 < script.lines.size() && script.file_lines[i + 1] == script.file_lines[i];
    if (cut && !continued) {
      Report(out, script, n, true, "split-line",
             "the line is longer than 255 characters: the loader cuts it there and reads the "
             "rest as a line of its own; shorten it");
    } else if (!continued && line.size() > kEditorWidth) {
      Report(out, script, n, false, "long-line",
             "the line is " + std::to_string(line.size()) +
                 " characters long: DOS editors and the format's 80-character work buffer hold "
                 "79 (this installer takes it whole); keep lines to 79 characters");
    }
    // Placed after the length tests, so comments and lines outside the sections are measured but
    // not searched for UTF-8.
    if (facts.kind[i] == LineKind::kOutside || facts.kind[i] == LineKind::kComment) continue;
    const std::string utf8 = utf8_script ? Utf8Run(line) : std::string();
    // A first line that starts with a byte order mark is exempt from this warning.
    if (!utf8.empty() && !(i == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)) {
      Report(out, script, n, false, "utf8",
             "the line holds UTF-8 text ('" + utf8 +
                 "'): the installer writes its bytes as code page 437 characters, and the screen "
                 "shows " +
                 Shown(utf8) + "; save the script as code page 437 text");
    }
  }
  CheckPifVariables(script, facts, out);
}
