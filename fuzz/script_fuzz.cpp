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
  RunInput in = LayOutRun(data, size);
  const std::string& c = in.c;
  std::string& answers = in.answers;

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
