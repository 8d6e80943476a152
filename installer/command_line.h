// The installer's command line. With no arguments it runs install.inf as it
// always has; every argument it is given is either understood or refused,
// so that no argument ever starts an installation by being ignored.
#ifndef KIT_INSTALLER_COMMAND_LINE_H
#define KIT_INSTALLER_COMMAND_LINE_H

#include <string>
#include <vector>

struct CommandLine {
  bool help = false;
  bool version = false;
  bool check = false;
  bool exit_code = false;
  std::string log;     // --log FILE; empty without it
  std::string script;  // SCRIPT: a host path; empty to look for install.inf
  std::string error;   // why the command line is refused; empty when it is not
};

// Reads the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Why the log may not be opened: it would empty the script (the file
// SCRIPT names, or without it `script_found`, the host path of the
// install.inf a run reads, and any install.inf). Empty when it may.
std::string LogConflict(const CommandLine& cl, const std::string& script_found = std::string());

// The usage text, ending in a line feed.
std::string Usage();

#endif
