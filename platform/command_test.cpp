// Command lines through the command processor.
#include "platform/command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

#include "platform/testing/scratch.h"

namespace {

TEST(Commands, ComspecGetsSlashCAndTheLineAsOneArgument) {
  Scratch s;
  // printf reuses its format, so args.txt gets the argument count and then each argument, each
  // ended by a bar.
  s.Write("rec.sh",
          "#!/bin/sh\n"
          "printf '%s|' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.txt\"\n"
          "exit 7\n");
  ASSERT_EQ(chmod(s.Path("rec.sh").c_str(), 0755), 0);
  UseDrives("C=" + s.root, s.root);
  setenv("COMSPEC", s.Path("rec.sh").c_str(), 1);
  EXPECT_EQ(RunCommand("copy A:\\X.TXT \"C:\\my dir\" & echo $HOME"), 7);
  // The count 2 proves the spaces split nothing; $HOME stays literal because no shell parses the
  // line on the way.
  EXPECT_EQ(s.Read("args.txt"), "2|/c|copy A:\\X.TXT \"C:\\my dir\" & echo $HOME|");

  // Without a usable COMSPEC: command.com through PATH.
  s.Write("bin/command.com", "#!/bin/sh\nexit 3\n");
  ASSERT_EQ(chmod(s.Path("bin/command.com").c_str(), 0755), 0);
  std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (s.Path("bin") + ":" + old_path).c_str(), 1);
  // execvp returns on this path, so the child's loop goes on to command.com.
  setenv("COMSPEC", s.Path("missing.exe").c_str(), 1);
  EXPECT_EQ(RunCommand("x"), 3);
  unsetenv("COMSPEC");
  EXPECT_EQ(RunCommand("x"), 3);
  // Neither can be started.
  setenv("PATH", "/nonexistent", 1);
  // COMSPEC is still unset, leaving only command.com; the errno sent through the pipe makes the
  // result -1, not the child's exit status 127.
  EXPECT_EQ(RunCommand("x"), -1);
  setenv("PATH", old_path.c_str(), 1);
}

}  // namespace
