// installer: carries out the installation script install.inf.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "installer/check/check.h"
#include "installer/command_line.h"
#include "installer/engine/loader.h"
#include "installer/engine/run_log.h"
#include "installer/engine/run_state.h"
#include "installer/runner.h"
#include "platform/drives.h"
#include "platform/memory.h"
#include "platform/platform.h"

namespace {

int Refuse(const std::string& message) {
  std::fprintf(stderr, "installer: %s\n%s", message.c_str(), Usage().c_str());
  return 2;
}

// Whether an option is on the command line, read without allocating: when
// memory runs out before the command line is read, these still say how the
// program must end.
bool Given(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], option) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = Given(argc, argv, "--check");
  const bool exit_code = Given(argc, argv, "--exit-code");
  try {
    const CommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!cl.error.empty()) return Refuse(cl.error);
    const std::string conflict = LogConflict(cl);
    if (!conflict.empty()) return Refuse(conflict);
    if (cl.help) {
      std::fputs(Usage().c_str(), stdout);
      return 0;
    }
    if (cl.version) {
      std::printf("installer %s\n", KIT_VERSION);
      return 0;
    }
    std::string error;
    // A script given by its path is checked without the drives; without one
    // it is looked for as a run would.
    if (cl.check && !cl.script.empty()) return CheckScriptFile(cl.script);
    if (!PlatformInit(error)) {
      std::fprintf(stderr, "installer: %s\n", error.c_str());
      return 255;
    }
    // Without a script the screen says "ERROR: INSTALL.INF NOT FOUND", as
    // ever; standard error says where it was looked for.
    auto not_found = [] {
      std::fprintf(stderr, "installer: no script found: looked for %s\n",
                   ScriptLookedFor(ProgramDirectory(ProgramPath())).c_str());
    };
    if (cl.check) {
      int code = CheckInstallerScript(ProgramDirectory(ProgramPath()));
      if (code == 255) not_found();
      PlatformShutdown();
      return code;
    }
    if (!cl.log.empty() && cl.script.empty()) {
      // The script is found on the drives: the log may be another name of it.
      std::string found;
      if (ResolvePath(ScriptPath(ProgramDirectory(ProgramPath())), found)) {
        const std::string again = LogConflict(cl, found);
        if (!again.empty()) {
          PlatformShutdown();
          return Refuse(again);
        }
      }
    }
    RunState run;
    if (!cl.log.empty() && !OpenRunLog(run, cl.log, error)) {
      PlatformShutdown();
      std::fprintf(stderr, "installer: %s\n", error.c_str());
      return 255;
    }
    int code;
    if (cl.script.empty()) {
      code = RunInstaller(run, ProgramPath());
      if (code == 255) not_found();
    } else {
      code = RunScriptFile(run, cl.script, error);
      if (code == 255) std::fprintf(stderr, "installer: %s\n", error.c_str());
    }
    PlatformShutdown();
    if (code != 255 && cl.exit_code) code = run.outcome;
    if (code == 255) LogLine(run, "end: the script could not be read");
    LogLine(run, "exit status " + std::to_string(code));
    CloseRunLog(run);
    return code;
  } catch (const std::bad_alloc&) {
    // A check that could not finish has no verdict to give.
    if (check) {
      UseMemoryReserve();
      std::fputs("installer: out of memory: the check could not finish\n", stderr);
      return 255;
    }
    StopOutOfMemory();
    return exit_code ? kOutcomeFailure : 0;
  }
}
