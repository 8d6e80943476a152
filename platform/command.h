// Command lines through the command processor.
#ifndef KIT_PLATFORM_COMMAND_H
#define KIT_PLATFORM_COMMAND_H

#include <string>

// Runs one command line through the command processor named by COMSPEC
// ("/c" and the line), else command.com found through PATH, and waits for
// it. Its exit status, or -1 when no command processor could be started.
int RunCommand(const std::string& line);

// The command processor RunCommand takes, for people to read.
std::string DescribeCommandProcessor();

#endif
