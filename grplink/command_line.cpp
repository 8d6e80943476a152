#include "command_line.h"

namespace grplink {

Directories SplitCommandLine(char* command_line) {
  Directories dirs;
  if (command_line == nullptr || *command_line == '\0') return dirs;

  dirs.group_dir = command_line;
  char* p = command_line;
  while (*p != '\0' && *p != ' ') ++p;
  if (*p == ' ') {
    *p = '\0';
    dirs.app_dir = p + 1;
  } else {
    // No space at all: the application directory is the empty text at the end.
    dirs.app_dir = p;
  }
  return dirs;
}

}  // namespace grplink
