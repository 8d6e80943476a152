// Runs the built installer as a user would: in a directory, with an
// environment, its standard input piped or on a pseudo-terminal.
#ifndef KIT_TESTS_E2E_SUPPORT_H
#define KIT_TESTS_E2E_SUPPORT_H

#include <map>
#include <string>
#include <vector>

struct ProcessResult {
  int exit_code = -1;  // 128 + signal when killed by one
  std::string out;
  std::string err;
};

// Runs `program` with `args` in `cwd`; `env` entries are set (an empty
// value unsets), `input` is piped to standard input. Killed after
// `timeout_seconds`. On the Windows build (windows_build.h) the installer
// runs as installer.exe under Wine.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& cwd, const std::map<std::string, std::string>& env,
                         const std::string& input, int timeout_seconds = 30);
// The same, always on this host.
ProcessResult RunHere(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const std::map<std::string, std::string>& env,
                      const std::string& input, int timeout_seconds = 30);

// The installer with the given DOS_DRIVES (unset when empty).
ProcessResult RunInstallerIn(const std::string& cwd, const std::string& dos_drives,
                             const std::string& input, std::map<std::string, std::string> env = {});

// A program on a pseudo-terminal: write keys with Send, read the screen
// bytes with ReadUntil.
struct PtySession {
  int master = -1;
  int pid = -1;
  std::string seen;  // all bytes the program wrote so far
};

bool StartOnPty(PtySession& session, const std::string& program, const std::string& cwd,
                const std::map<std::string, std::string>& env);
void Send(PtySession& session, const std::string& bytes);
// Reads until `text` has appeared in `seen` after position `from`, or the
// timeout passed. True when it appeared.
bool ReadUntil(PtySession& session, const std::string& text, std::size_t from = 0,
               int timeout_ms = 10000);
// Waits for the program to end; its exit code, or -1 after the timeout.
int WaitExit(PtySession& session, int timeout_ms = 10000);

// The path of the built installer (installer.exe on the Windows build).
std::string InstallerPath();

#endif
