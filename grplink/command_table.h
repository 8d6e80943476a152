#ifndef KIT_GRPLINK_COMMAND_TABLE_H
#define KIT_GRPLINK_COMMAND_TABLE_H

#include "command_line.h"

#include <string>

namespace grplink {

// Program Manager's DDE commands, in the order they are sent.
constexpr int kCommandCount = 8;

// What each "%s" of a command is filled with.
enum class Placeholders {
  None,         // sent as it stands
  GroupDir,     // one placeholder: the group-file directory
  AppDirTwice,  // two placeholders: the application directory, both times
};

struct CommandEntry {
  const char* text;
  Placeholders fill;
};

// The command with the given number, 1 to kCommandCount.
const CommandEntry& CommandAt(int number);

// The text of command `number` with its placeholders filled from `dirs`. The result
// is built whole, however long the directories are: nothing is cut.
std::string FillCommand(int number, const Directories& dirs);

// Replaces each "%s" of `pattern`, in order, with the next of `args`; a "%s" beyond
// the last argument is filled with the empty text.
std::string FillPlaceholders(const char* pattern, const char* const* args, int arg_count);

}  // namespace grplink

#endif
