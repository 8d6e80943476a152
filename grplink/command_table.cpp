/*
 * Holds the command texts in sending order and fills in their directories. FillCommand looks an
 * entry up by number and lets its fill kind choose the arguments, which FillPlaceholders then puts
 * into the pattern.
 */
#include "command_table.h"

#include <cstring>

namespace grplink {
namespace {

// Command n sits at index n - 1. The fill kind must match the count of "%s" in the text, since a
// surplus one would be filled with nothing.
const CommandEntry kCommands[kCommandCount] = {
    {"[DeleteGroup(Tamber Applications)]", Placeholders::None},
    {"[CreateGroup(Tamber Applications,%s\\tamber.grp)]", Placeholders::GroupDir},
    {"[AddItem(%s\\velloq.exe,Velloq!,%s\\velloq.exe)]", Placeholders::AppDirTwice},
    {"[AddItem(%s\\gallix.exe,GALLIX,%s\\gallix.exe)]", Placeholders::AppDirTwice},
    {"[AddItem(%s\\outlyn.exe,Tamber OUTLYN,%s\\outlyn.exe)]", Placeholders::AppDirTwice},
    {"[AddItem(%s\\kernbox.exe,KERNBOX,%s\\kernbox.exe)]", Placeholders::AppDirTwice},
    {"[ShowGroup(Tamber Applications,1)]", Placeholders::None},
    {"[ExitProgman(TRUE)]", Placeholders::None},
};

}  // namespace

const CommandEntry& CommandAt(int number) {
  // Out-of-range numbers are a programming error; clamp so nothing reads outside.
  if (number < 1) number = 1;
  if (number > kCommandCount) number = kCommandCount;
  return kCommands[number - 1];
}

std::string FillPlaceholders(const char* pattern, const char* const* args, int arg_count) {
  std::string out;
  int next = 0;
  for (const char* p = pattern; *p != '\0'; ++p) {
    // Reading p[1] is within the text: p[0] is not the terminator, so p[1] is at worst the
    // terminator. A lone percent sign is copied.
    if (p[0] == '%' && p[1] == 's') {
      if (next < arg_count && args[next] != nullptr) out += args[next];
      // Counts even when no argument was left, so later placeholders stay empty too.
      ++next;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string FillCommand(int number, const Directories& dirs) {
  const CommandEntry& entry = CommandAt(number);
  switch (entry.fill) {
    case Placeholders::GroupDir: {
      const char* args[] = {dirs.group_dir};
      return FillPlaceholders(entry.text, args, 1);
    }
    case Placeholders::AppDirTwice: {
      const char* args[] = {dirs.app_dir, dirs.app_dir};
      return FillPlaceholders(entry.text, args, 2);
    }
    case Placeholders::None: break;
  }
  return entry.text;
}

}  // namespace grplink
