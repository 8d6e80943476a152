// The Windows build as a second way to start the installer: installer.exe
// under Wine, in a prefix whose drive letters are the case's drives. The
// end-to-end cases run on it when scripts/windows-tests.sh names it in the
// environment (KIT_E2E_WINE_INSTALLER, KIT_E2E_WINE_PREFIXES,
// KIT_E2E_WINE_RECORDER); every case then starts installer.exe instead of
// the native installer, through RunProgram as before.
#ifndef KIT_TESTS_WINDOWS_BUILD_H
#define KIT_TESTS_WINDOWS_BUILD_H

#include <map>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

// True when the cases run against installer.exe under Wine.
bool OnWindowsBuild();

// A case that does not apply to the Windows build says why.
#define SKIP_ON_WINDOWS_BUILD(why) \
  if (OnWindowsBuild()) GTEST_SKIP() << "not run on the Windows build: " << why

// Is `program` the installer, or a copy of it, on the Windows build?
bool IsWindowsInstaller(const std::string& program);

// Runs installer.exe as a user runs it in a Wine prefix: `wine installer.exe`
// from the folder `cwd`, with the program kept there for the run (a folder of
// the source tree is copied first), the drives of DOS_DRIVES (C: the working
// directory without it) linked as the prefix's drive letters, and a COMSPEC
// that names a host program named by its Wine path. The sample disk's
// stand-in command processor becomes Wine's own cmd.exe.
// Arguments that are absolute host paths are given as Wine names them (Z:).
ProcessResult RunOnWindowsBuild(const std::string& program, const std::vector<std::string>& args,
                                const std::string& cwd,
                                const std::map<std::string, std::string>& env,
                                const std::string& input, int timeout_seconds);

// A run of installer.exe that a case starts and ends itself (to kill it at a
// moment of its choosing): the prefix and folder prepared as
// RunOnWindowsBuild prepares them, and held, until EndWineRun. The case then
// starts `wine PROGRAM` in `cwd` with `env` set (an empty value unsets).
struct WineRun {
  int lock = -1;
  std::string cwd, program, kept, copy_root;
  std::map<std::string, std::string> env;
};
bool BeginWineRun(WineRun& run, const std::string& program, const std::string& cwd,
                  const std::map<std::string, std::string>& env);
void EndWineRun(WineRun& run);

// On the Windows build: a recording command processor (a Windows program)
// copied into `dir` under `name`; it stands for the shell script of the
// same name that the native cases write (see record_command-win32.cpp).
std::string WindowsRecorder(const std::string& dir, const std::string& name);

#endif
