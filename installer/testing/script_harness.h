// Test support: whole scripts run in this process with their console
// captured.
#ifndef KIT_TESTING_SCRIPT_HARNESS_H
#define KIT_TESTING_SCRIPT_HARNESS_H

#include <string>

#include "installer/engine/run_state.h"
#include "installer/runner.h"  // RunInstaller, for tests that run a whole script their own way
#include "platform/testing/scratch.h"

struct ScriptResult {
  int exit_code = -1;
  std::string output;  // everything written to the console
};

// Writes `script` as install.inf at `scratch`'s root, maps C: to that root
// (unless `dos_drives` says otherwise), and runs the installer in this
// process as if it were C:\INSTALL.EXE, with `input` as the answers file.
// `run` may be given to look at the state afterwards.
ScriptResult RunScript(const Scratch& scratch, const std::string& script,
                       const std::string& input = std::string(), RunState* run = nullptr,
                       const std::string& dos_drives = std::string());

// Only the run's output, for tests that compare it whole.
std::string Output(const Scratch& scratch, const std::string& script,
                   const std::string& input = std::string());

#endif
