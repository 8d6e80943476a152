// installer: carries out the installation script install.inf.
#include <cstdio>
#include <new>
#include <string>

#include "installer/engine/run_state.h"
#include "installer/runner.h"
#include "platform/platform.h"

int main() {
  try {
    std::string error;
    if (!PlatformInit(error)) {
      std::fprintf(stderr, "installer: %s\n", error.c_str());
      return 255;
    }
    RunState run;
    int code = RunInstaller(run, ProgramPath());
    PlatformShutdown();
    return code;
  } catch (const std::bad_alloc&) {
    return StopOutOfMemory();
  }
}
