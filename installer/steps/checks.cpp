#include "installer/steps/checks.h"

#include <cstdint>

#include "installer/engine/expand.h"
#include "installer/engine/run_log.h"
#include "installer/engine/text.h"
#include "platform/drives.h"

namespace {

// A signed decimal number as atol reads it, formed in 32 bits: blanks in
// front, a sign, digits up to the first other character; it wraps when too
// large, and a word without digits reads as 0.
int32_t ReadCount(const std::string& word) {
  std::size_t i = word.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (word[i] == '+' || word[i] == '-') negative = word[i++] == '-';
  uint32_t n = 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    n = n * 10u + static_cast<uint32_t>(word[i] - '0');
  }
  if (negative) n = 0u - n;
  return static_cast<int32_t>(n);
}

}  // namespace

int ChkExist(const std::string& path) {
  // An empty path names nothing, although the host would find the current
  // directory there.
  if (path.empty()) return 0;
  return CanAccess(path, Access::kReadWrite) ? 1 : 0;
}

bool SpaceLineWords(const std::string& text, std::string& path, std::string& count) {
  std::size_t pos = 0;
  count.clear();
  if (!NextToken(text, pos, " ", path)) return false;
  if (!NextToken(text, pos, " \n", count)) count.clear();
  return true;
}

char SpaceDrive(const std::string& path) {
  std::size_t letter_at = path.find_first_not_of(':');
  return letter_at == std::string::npos ? '\0' : path[letter_at];
}

int ChkSpace(const std::string& text) {
  std::string path, count_word;
  if (!SpaceLineWords(text, path, count_word)) return 0;
  int32_t required = count_word.empty() ? 0 : ReadCount(count_word);

  const char letter = SpaceDrive(path);
  if (letter == '\0') return 0;
  int drive = static_cast<unsigned char>(letter) - 64;

  uint16_t clusters = 0, sectors = 0, bytes = 0;
  // Without figures there is no space to speak of.
  if (!DiskFree(drive, clusters, sectors, bytes)) return 0;
  uint32_t free_bytes = uint32_t{clusters} * uint32_t{sectors} * uint32_t{bytes};
  return static_cast<int32_t>(free_bytes) >= required ? 1 : 0;
}

void ChkLine(RunState& run, const std::string& line) {
  bool space_check = !line.empty() && line[0] == '@';
  std::string expanded = line;
  // The whole line is expanded: for '&' the marker and the character after
  // it are a variable reference; '@' is an ordinary character.
  ChrStr(run, expanded);
  int ok;
  if (space_check) {
    ok = ChkSpace(expanded.empty() ? std::string() : expanded.substr(1));
  } else {
    ok = ChkExist(expanded);
  }
  run.answer = ok ? 'Y' : 'N';
  LogAt(run, std::string(space_check ? "free-space check " : "existence check ") +
                 Quoted(expanded) + ": " + (ok ? "Y" : "N"));
}
