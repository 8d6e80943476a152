// The path question: a typed directory normalised by ChkPath, checked
// against the rules of its result, and then resolved on a drive, where it
// must never lead outside the drive's folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "installer/steps/ask_path.h"
#include "platform/drives.h"

namespace {

// Checks one result of ChkPath and calls Finding, which does not return, at the first broken rule.
// An empty value has nothing to check and passes.
void CheckNormalised(const std::string& value) {
  if (value.empty()) return;
  for (char c : value) {
    if (c >= 'a' && c <= 'z') Finding("lower case left: " + value);
    if (c == '\n') Finding("line feed left");
  }
  if (value.back() == '\\') Finding("trailing backslash: " + value);
  if (value.find("\\\\") != std::string::npos) Finding("empty component: " + value);
  // After the first piece, every component is 8.3.
  std::size_t start = value[0] == '\\' ? value.find('\\', 1) : value.find('\\');
  if (value[0] != '\\' && !(value.size() >= 2 && value[1] == ':')) Finding("no drive: " + value);
  // For C:\APP\DRAW.EXE, start is 2 and the pieces are APP, then DRAW.EXE with name 4 and ext 3.
  // The last piece finds no further backslash, so start becomes npos and the loop ends.
  while (start != std::string::npos) {
    std::size_t end = value.find('\\', start + 1);
    std::string piece = value.substr(start + 1, end == std::string::npos ? end : end - start - 1);
    std::size_t dot = piece.find('.');
    std::size_t name = dot == std::string::npos ? piece.size() : dot;
    std::size_t ext = dot == std::string::npos ? 0 : piece.size() - dot - 1;
    if (name > 8 || ext > 3) Finding("not 8.3: " + piece);
    start = end;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Built once, on the first input, and kept for later ones. The folder "outside" lies beside "c",
  // so a path that climbs out of the drive has somewhere to land.
  static const std::string drive = [] {
    std::string c = FreshFolder("c");
    FreshFolder("c/WINDOWS/SYSTEM");
    WriteHostFile(c + "/WINDOWS/WIN.INI", "x");
    FreshFolder("outside");
    MapDrives("C=" + c, c + "/WINDOWS");
    return c;
  }();
  std::string typed(reinterpret_cast<const char*>(data), size);
  std::string value = typed;
  ChkPath(value);
  CheckNormalised(value);
  for (const std::string& path : {typed, value}) {
    std::string host;
    // The prefix alone is not enough: with the drive at /t/c, /t/cx also starts with it, so the
    // next character must be a slash.
    if (ResolvePath(path, host) && (host.compare(0, drive.size(), drive) != 0 ||
                                    (host.size() > drive.size() && host[drive.size()] != '/'))) {
      Finding("resolved outside the drive: " + host);
    }
  }
  return 0;
}
