// The installer benchmark's --check cases: go-tos to labels of 79
// characters, and go-tos to labels that no section has, each looked up in
// the label table once and its "did you mean" sought among the labels of
// about its length, with a bounded edit distance and a cap on the work.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace {

// A label of 79 characters: the number at its end, so that every label
// shares its first 70 or so characters with all the others.
std::string Label(int k) {
  std::string n = std::to_string(k);
  return std::string(79 - n.size(), 'L') + n;
}

// Rounds of `installer --check` on the script in `folder`; the report
// names errors, so the status is 1.
Row CheckRounds(const std::string& size, const std::string& folder) {
  Row row;
  row.size = size;
  std::vector<double> times;
  for (int i = 0; i < g_rounds; ++i) {
    Run r = Spawn({g_installer, "--check", "install.inf"}, folder);
    if (r.status != 0 && r.status != 1) {
      fprintf(stderr, "installer_bench: --check ended with %d in %s\n", r.status, folder.c_str());
      exit(1);
    }
    times.push_back(r.seconds);
    row.peak_kb = std::max(row.peak_kb, r.peak_kb);
    row.calls = r.calls;
  }
  row.seconds = Median(times);
  return row;
}

// `gotos` go-tos, each in a section of its own with a 79-character label;
// an empty labelled section behind each (the tables hold 2000 lines and
// 4000 sections). With `missing`, each go-to names a label that is three
// edits from all the others, so that no hint is found and every label of
// its length is a candidate.
void CheckGotos(bool missing) {
  std::vector<Row> rows;
  for (int gotos : {19, 199, 1998}) {
    std::string folder = Folder(missing ? "check-missing" : "check-labels");
    std::string s = "[QUESTIONS]\r\n?Go Y\r\n";
    for (int k = 1; k <= gotos; ++k) {
      std::string target = Label(gotos + 1 - k);
      if (missing) target = "XYZ" + target.substr(3);
      s += "[CONFIRM]:" + Label(k) + "\r\nY: G " + target + "\r\n";
      s += "[CONFIRM]:" + Label(gotos + k) + "\r\n";
    }
    WriteScript(folder, s);
    rows.push_back(CheckRounds(std::to_string(gotos) + " go-tos", folder));
    Shell("rm -rf '" + folder + "'");
  }
  PrintTable(missing ? "--check: go-tos to missing 79-character labels"
                     : "--check: go-tos to 79-character labels",
             {}, rows);
}

}  // namespace

void CheckLabelCase() { CheckGotos(false); }
void CheckMissingCase() { CheckGotos(true); }
