// The built installer, run in scratch directories with piped input.
#include <gtest/gtest.h>

#include "installer/testing/script_harness.h"
#include "tests/e2e_support.h"

TEST(InstallerEndToEnd, MissingScriptExits255) {
  Scratch s;
  ProcessResult r = RunInstallerIn(s.root, "C=" + s.root, "");
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.out, "ERROR: INSTALL.INF NOT FOUND\n");
}
