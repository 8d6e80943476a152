/*
 * Runs the installer inside the test process on a scratch drive, with a given script and typed
 * input, and collects its console output and exit status.
 */
#include "installer/testing/script_harness.h"

#include "installer/runner.h"
#include "platform/console.h"
#include "platform/console_redirect.h"

ScriptResult RunScript(const Scratch& scratch, const std::string& script, const std::string& input,
                       RunState* run, const std::string& dos_drives) {
  ScriptResult result;
  scratch.Write("install.inf", script);
  UseDrives(dos_drives.empty() ? "C=" + scratch.root : dos_drives, scratch.root);
  std::string in = input;
  ConsoleRedirect(&result.output, &in);
  RunState local;
  // A caller passes its own state to preset variables or limits; otherwise a new one serves.
  RunState& r = run ? *run : local;
  result.exit_code = ExitStatus(RunInstaller(r, "C:\\INSTALL.EXE"));
  ConsoleRedirect(nullptr, nullptr);
  return result;
}

std::string Output(const Scratch& scratch, const std::string& script, const std::string& input) {
  return RunScript(scratch, script, input).output;
}
