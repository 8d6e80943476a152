// Times the installer program on generated inputs of growing size, in a
// scratch folder mapped as drive C:, and sets it beside its peers where it
// has them (cp, and cp followed by sync of the copy). Every figure is the
// median of paired rounds: in each round the installer and its peers run
// one after the other on the same files. Peak memory is the installer's
// peak resident set; "calls" counts its read and write system calls.
//
//   installer_bench [case...] [--scale=F] [--rounds=N] [--dir=FOLDER]
//                   [--installer=PATH]
//
// Cases: merge mixed longline erased headers erase_list goto md answer console script
// checklabels checkmissing deep_md deep_check deep_merge (all when none is named).
// Each runs at three sizes, ten times apart; --scale multiplies
// them (merge: 5, 50 and 500 MB at scale 1). The growth column is the time
// at a size divided by the time at the size ten times smaller: linear is
// about 10, quadratic about 100. Files are removed afterwards.
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_support.h"

int main(int argc, char** argv) {
  std::vector<std::string> cases;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--scale=", 0) == 0) {
      g_scale = atof(a.c_str() + 8);
    } else if (a.rfind("--rounds=", 0) == 0) {
      g_rounds = std::max(1, atoi(a.c_str() + 9));
    } else if (a.rfind("--dir=", 0) == 0) {
      g_dir = a.substr(6);
    } else if (a.rfind("--installer=", 0) == 0) {
      g_installer = a.substr(12);
    } else {
      cases.push_back(a);
    }
  }
  if (cases.empty())
    cases = {"merge",        "mixed",   "ahead",      "longline",   "erased",    "headers", "erase_list",
             "goto",         "md",      "answer",     "console",   "script",  "checklabels",
             "checkmissing", "deep_md", "deep_check", "deep_merge"};
  printf("installer: %s\nfolder: %s, %d rounds, scale %g\n", g_installer.c_str(), g_dir.c_str(),
         g_rounds, g_scale);
  for (const std::string& c : cases) {
    if (c == "merge") {
      MergeCase(IniShape::kPlain);
    } else if (c == "mixed") {
      MergeCase(IniShape::kBareLf);
    } else if (c == "ahead") {
      MergeCase(IniShape::kAhead);
    } else if (c == "longline") {
      LongLineCase();
    } else if (c == "erased") {
      ErasedCase();
    } else if (c == "headers") {
      ErasedHeadersCase();
    } else if (c == "erase_list") {
      EraseListCase();
    } else if (c == "deep_md") {
      DeepMdCase();
    } else if (c == "deep_check") {
      DeepCheckCase();
    } else if (c == "deep_merge") {
      DeepMergeCase();
    } else if (c == "goto") {
      GotoCase();
    } else if (c == "md") {
      MdCase();
    } else if (c == "answer") {
      AnswerCase();
    } else if (c == "console") {
      ConsoleCase();
    } else if (c == "script") {
      ScriptCase();
    } else if (c == "checklabels") {
      CheckLabelCase();
    } else if (c == "checkmissing") {
      CheckMissingCase();
    } else {
      fprintf(stderr, "installer_bench: no case '%s'\n", c.c_str());
      return 2;
    }
  }
  struct rusage self;
  getrusage(RUSAGE_SELF, &self);
  // A child's peak counts from this program's size when it was forked.
  printf("\n(this program's own peak: %ld KB)\n", self.ru_maxrss);
  return 0;
}
