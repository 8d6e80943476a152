// The merge over arbitrary INI bytes. The first byte picks the [MERGE]
// section; the rest is WIN.INI. When the merge succeeds, WIN.BAK holds the
// old bytes exactly; when it fails, WIN.INI is untouched; either way no
// work file is left.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "installer/runner.h"
#include "platform/ascii_case.h"
#include "platform/console.h"
#include "platform/console_redirect.h"

namespace {

const char* const kScripts[] = {
    ("[MERGE]\nC:\\\\WIN.INI\nvlq=c:\\\\app\\\\draw.exe ^.vlq\\N\nERASE: [Old]\nERASE: "
     "[TamberFonts]\nADD:[App]\\N\nADD:Path=C:\\\\APP\\N\n"),
    "[MERGE]\nC:\\\\WIN.INI\n\"\"\n",
    "[MERGE]\nC:\\\\WIN.INI\nvlq=x\\Nnext=y\\N\nERASE: [EXTENSIONS]\nERASE:\nADD:\"q\"\n",
    "[MERGE]\nc:\\\\win.ini\n vlq\nERASE: ]]\nERASE: [a\nERASE: [b\nADD:x\n",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* script = kScripts[data[0] % (sizeof kScripts / sizeof kScripts[0])];
  std::string ini(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string c = FreshFolder("c");
  WriteHostFile(c + "/install.inf", script);
  WriteHostFile(c + "/WIN.INI", ini);
  WriteHostFile(c + "/WIN.BAK", "older backup");
  MapDrives("C=" + c, c);

  std::string out, answers;
  ConsoleRedirect(&out, &answers);
  RunState run;
  int code = ExitStatus(RunInstaller(run, "C:\\INSTALL.EXE"));
  ConsoleRedirect(nullptr, nullptr);

  if (code != 0) Finding("exit code " + std::to_string(code));
  // DOS names: the files are found whatever their case on the host.
  std::string bak, work;
  for (const std::string& e : EntriesBelow(c)) {
    const std::string upper = UpperText(e);
    if (upper == "WIN.BAK") bak = c + "/" + e;
    if (upper == "WIN.TMP") work = e;
  }
  if (!work.empty()) Finding("work file left: " + work);
  if (out.empty()) {
    if (bak.empty() || ReadHostFile(bak) != ini) Finding("backup differs from the old file");
    if (!HostFileExists(c + "/WIN.INI")) Finding("WIN.INI gone");
  } else if (ReadHostFile(c + "/WIN.INI") != ini) {
    Finding("failed merge changed WIN.INI: " + out);
  }
  return 0;
}
