/*
 * Tests the checker end to end on small scripts and pins down its report format. The script tests
 * go through Codes, which writes the script to a file, loads it and runs CheckScript, so loader
 * limits and line numbering take part. The last test compares DiagnosticNames with the table in
 * the reference document.
 */
#include "installer/check/check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "installer/check/check_test_support.h"

TEST(Check, ReportIsOneLinePerDiagnosticThenTheSummary) {
  std::vector<Diagnostic> d = {{3, true, "unknown-action", "the action"},
                               {0, true, "no-sections", "none"},
                               {7, false, "utf8", "bytes"}};
  EXPECT_EQ(FormatReport("disk/install.inf", d),
            "disk/install.inf:3: error: the action [unknown-action]\n"
            "disk/install.inf: error: none [no-sections]\n"
            "disk/install.inf:7: warning: bytes [utf8]\n"
            "disk/install.inf: 2 errors, 1 warning\n");
  EXPECT_EQ(FormatReport("install.inf", {}), "install.inf: 0 errors, 0 warnings\n");
}

TEST(Check, DiagnosticsComeInLineOrderWithTheFileLines) {
  // Empty lines and headers count in the file, not in the line table.
  EXPECT_EQ(Codes("; intro\n\n[QUESTIONS]\n\n\n?Key Y\nY:G X\n[QUESTIONS]:X\n\tindented\n"),
            "7:error:unknown-action 9:error:indented-line");
}

// CheckScript returns before it gathers facts when the loader gives kTooLarge, so no rule adds to
// the single diagnostic, whose line stays 0.
TEST(Check, TooManyLinesIsReportedAlone) {
  std::string script = "[QUESTIONS]\n";
  for (int i = 0; i < 2001; ++i) script += "Welcome\n";
  EXPECT_EQ(Codes(script), "0:error:too-large");
}

// The reference's list of diagnostics names each one the checker gives, and
// no other.
TEST(Check, TheReferenceListsEveryDiagnostic) {
  std::ifstream in(std::string(KIT_SOURCE_DIR) + "/docs/script-reference.md");
  std::string line;
  bool in_list = false;
  std::set<std::string> listed;
  while (std::getline(in, line)) {
    if (line.compare(0, 3, "## ") == 0) in_list = line == "## Checking a script: installer --check";
    // For a row starting "| `bom`" the name begins at 3 and the closing backquote is at 6, so
    // three characters are taken. Rows under other headings are passed over.
    if (in_list && line.compare(0, 3, "| `") == 0)
      listed.insert(line.substr(3, line.find('`', 3) - 3));
  }
  const std::vector<std::string>& names = DiagnosticNames();
  EXPECT_EQ(listed, std::set<std::string>(names.begin(), names.end()));
}
