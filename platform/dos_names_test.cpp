// The one rule for trailing blanks and dots, as both builds apply it: the
// POSIX walk trims each name itself, the Windows build hands the system the
// path with every name trimmed.
#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <string>

TEST(DosNames, TrailingBlanksAndDotsOfEveryNameInAPath) {
  struct Case {
    const char* path;
    const char* trimmed;
  } cases[] = {
      {"C:\\APP1 \\DATA.", "C:\\APP1\\DATA"},       // a blank inside, a dot at the end
      {"C:\\APP1. . \\DATA  ", "C:\\APP1\\DATA"},   // several of both
      {"C:\\PROGRAM \\DATA", "C:\\PROGRAM\\DATA"},  // a typed answer cut to 8.3
      {"C:\\A.B .\\X.TXT. ", "C:\\A.B\\X.TXT"},     // an extension keeps its dot
      {"C:\\APP \\. .\\X.", "C:\\APP\\X"},          // a name of dots and blanks goes
      {"C:\\APP\\ \\X", "C:\\APP\\X"},              // and a blank one
      {"C:\\ ", "C:\\"},                            // the root stays the root
      {"C:\\APP \\", "C:\\APP\\"},                  // a trailing separator stays
      {"C:APP .", "C:APP"},                         // the drive's current directory
      {"APP1 /SUB./F.TXT ", "APP1/SUB/F.TXT"},      // forward slashes, no drive
      {"..\\. \\.. \\APP", "..\\.\\..\\APP"},       // "." and ".." keep their meaning
      {"C:\\\\APP ", "C:\\\\APP"},                  // a doubled separator is the host's
      {"C:\\APP1\\DATA", "C:\\APP1\\DATA"},         // nothing to trim
      {"", ""},
      {"C:", "C:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimDosPath(c.path), c.trimmed) << c.path;
  }
}
