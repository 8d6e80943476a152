#include "platform/command.h"

#include <cstdlib>
#include <vector>

#include "platform/console.h"
#include "platform/drives.h"
#include "platform/host.h"

int RunCommand(const std::string& line) {
  // The command's output comes after everything written so far.
  FlushConsole();
  std::vector<std::string> programs;
  const char* comspec = std::getenv("COMSPEC");
  if (comspec && *comspec) programs.push_back(comspec);
  programs.push_back("command.com");
  int status = HostRunCommand(programs, line);
  ForgetFolders();  // the command may have made or removed any entry
  return status;
}

std::string DescribeCommandProcessor() {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec && *comspec) return "COMSPEC " + std::string(comspec) + " (else command.com)";
  return "command.com (COMSPEC is not set)";
}
