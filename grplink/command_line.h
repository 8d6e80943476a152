#ifndef KIT_GRPLINK_COMMAND_LINE_H
#define KIT_GRPLINK_COMMAND_LINE_H

namespace grplink {

// The two directories GRPLINK is started with. Both point into the command-line
// text that SplitCommandLine was given, so they live as long as that text does.
struct Directories {
  const char* group_dir = "";  // where Program Manager keeps the group file
  const char* app_dir = "";    // where the four programs are installed
};

// Splits the command line at its first space (code 32 only; tabs do not count),
// writing a terminating zero over that space. Everything after it, further spaces
// included, is the application directory. An empty (or missing) command line gives
// two empty directories; one without any space is the group-file directory alone,
// and the application directory is then empty.
Directories SplitCommandLine(char* command_line);

}  // namespace grplink

#endif
