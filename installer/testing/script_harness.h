// Test support: scratch directories as DOS drives, and whole scripts run in
// this process with their console captured.
#ifndef KIT_TESTING_SCRIPT_HARNESS_H
#define KIT_TESTING_SCRIPT_HARNESS_H

#include <string>

#include "installer/engine/run.h"

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
struct Scratch {
  std::string root;
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::string Path(const std::string& rel) const;  // host path below root
  void Write(const std::string& rel, const std::string& bytes) const;  // makes parent dirs
  std::string Read(const std::string& rel) const;
  bool Exists(const std::string& rel) const;
  void MakeDirs(const std::string& rel) const;
};

// Fixtures are written with line feeds; on disk a line end is CR LF.
std::string Crlf(const std::string& text);

// Sets DOS_DRIVES to `dos_drives` (unset when empty), changes into `cwd`
// and starts the platform layer again. Fails the test when it cannot.
void UseDrives(const std::string& dos_drives, const std::string& cwd);

struct ScriptResult {
  int exit_code = -1;
  std::string output;  // everything written to the console
};

// Writes `script` as install.inf at `scratch`'s root, maps C: to that root
// (unless `dos_drives` says otherwise), and runs the installer in this
// process as if it were C:\INSTALL.EXE, with `input` as the answers file.
// `run` may be given to look at the state afterwards.
ScriptResult RunScript(const Scratch& scratch, const std::string& script,
                       const std::string& input = std::string(), Run* run = nullptr,
                       const std::string& dos_drives = std::string());

// Only the run's output, for tests that compare it whole.
std::string Output(const Scratch& scratch, const std::string& script,
                   const std::string& input = std::string());

#endif
