// The loader and the runner with scripted answers: the input is a script,
// then a zero byte, then the answers file. Whatever it holds, the run ends
// (exit code 0), touches nothing outside its drives and leaves no work
// file behind.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "installer/runner.h"
#include "platform/ascii_case.h"
#include "platform/console.h"
#include "platform/console_redirect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static bool started = [] {
    // Command lines start nothing: no command processor can be found.
    setenv("COMSPEC", "/nonexistent/command-processor", 1);
    setenv("PATH", "/nonexistent", 1);
    return true;
  }();
  (void)started;
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t zero = input.find('\0');
  std::string script = input.substr(0, zero);
  std::string answers = zero == std::string::npos ? std::string() : input.substr(zero + 1);

  std::string a = FreshFolder("a"), c = FreshFolder("c");
  FreshFolder("c/WINDOWS");
  WriteHostFile(a + "/install.inf", script);
  WriteHostFile(c + "/WINDOWS/WIN.INI", "[windows]\r\nload=\r\n\r\n[Extensions]\r\nvlq=x\r\n");
  MapDrives("A=" + a + ";C=" + c, a);

  std::string out;
  ConsoleRedirect(&out, &answers);
  RunState run;
  run.limits.sections_left = 200;  // a script may loop for ever without input
  int code = ExitStatus(RunInstaller(run, "A:\\INSTALL.EXE"));
  ConsoleRedirect(nullptr, nullptr);

  if (code != 0) Finding("exit code " + std::to_string(code));
  for (const std::string& e : EntriesBelow(FuzzRoot())) {
    if (e != "a" && e != "c" && e.compare(0, 2, "a/") != 0 && e.compare(0, 2, "c/") != 0) {
      Finding("made outside the drives: " + e);
    }
  }
  for (const std::string& e : EntriesBelow(c)) {
    const std::string upper = UpperText(e);
    if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".TMP") == 0 &&
        !std::filesystem::is_directory(c + "/" + e)) {
      Finding("work file left: " + e);
    }
  }
  return 0;
}
