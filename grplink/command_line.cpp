#include "command_line.h"

namespace grplink {

Directories SplitCommandLine(char* commandLine) {
    Directories dirs;
    if (commandLine == nullptr || *commandLine == '\0') return dirs;

    dirs.groupDir = commandLine;
    char* p = commandLine;
    while (*p != '\0' && *p != ' ') ++p;
    if (*p == ' ') {
        *p = '\0';
        dirs.appDir = p + 1;
    } else {
        // No space at all: the application directory is the empty text at the end.
        dirs.appDir = p;
    }
    return dirs;
}

}  // namespace grplink
