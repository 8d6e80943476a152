// The installer benchmark's deep-path cases: one MD line making a tree d
// levels deep, an existence check of a path d levels deep, and a [MERGE]
// of a WIN.INI d folders deep.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace {

// A script line holds 255 characters and so does a variable: a deep path
// is written as references to variables that each hold many levels. P
// holds 80 levels "\D", R the rest; `DeepPath` is "C:" and the references.
const int kLevelsPerVariable = 80;

std::string Levels(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\\\\D";
  return s;
}

// The [QUESTIONS] section that sets P and R (Enter takes the defaults), and
// the path of `depth` levels made of them.
std::string DeepQuestions(int depth, std::string& path) {
  int whole = depth / kLevelsPerVariable, rest = depth % kLevelsPerVariable;
  std::string s = "[QUESTIONS]\r\n%P: p\r\n" + Levels(kLevelsPerVariable) + "\r\n";
  path = "C:";
  for (int i = 0; i < whole; ++i) path += "&P";
  if (rest > 0) {
    s += "%R: r\r\n" + Levels(rest) + "\r\n";
    path += "&R";
  }
  return s;
}

// Enter for each question.
std::string Answers(const std::string& folder) {
  Shell("printf '\\n\\n' > '" + folder + "/answers'");
  return folder + "/answers";
}

// Makes `depth` folders D in one another below `folder`, one level from
// the one before (the host path would soon be too long to name whole).
void MakeTree(const std::string& folder, int depth, const std::string& last_file) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < depth && fd >= 0; ++i) {
    mkdirat(fd, "D", 0777);
    int next = openat(fd, "D", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  if (fd < 0) {
    fprintf(stderr, "installer_bench: cannot make a tree %d deep\n", depth);
    exit(1);
  }
  if (!last_file.empty()) {
    int f = openat(fd, last_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const char ini[] = "[windows]\r\nload=\r\n\r\n[Extensions]\r\ntxt=notepad.exe ^.txt\r\n";
    if (f < 0 || write(f, ini, sizeof ini - 1) < 0) exit(1);
    close(f);
  }
  close(fd);
}

const int kDepths[] = {20, 200, 2000};

}  // namespace

void DeepMdCase() {
  std::vector<Row> rows;
  for (int depth : kDepths) {
    std::string folder = Folder("deep_md"), path;
    std::string s = DeepQuestions(depth, path) + "[DOS]\r\nMD " + path + "\r\n";
    WriteScript(folder, s);
    std::string answers = Answers(folder);
    rows.push_back(Repeat(std::to_string(depth) + " levels", folder, answers, {},
                          [&] { Shell("rm -rf '" + folder + "/D'"); }));
    Shell("rm -rf '" + folder + "'");
  }
  PrintTable("One MD line making a tree d levels deep", {}, rows);
}

void DeepCheckCase() {
  std::vector<Row> rows;
  for (int depth : kDepths) {
    std::string folder = Folder("deep_check"), path;
    MakeTree(folder, depth, "F.TXT");
    std::string s = DeepQuestions(depth, path) + "[CONFIRM]\r\n& " + path +
                    "\\\\F.TXT\r\nN: G NO\r\n" + "[FATALERROR]:NO\r\n\"not found\\N\r\n";
    WriteScript(folder, s);
    rows.push_back(Repeat(std::to_string(depth) + " levels", folder, Answers(folder)));
    Shell("rm -rf '" + folder + "'");
  }
  PrintTable("An existence check of a path d levels deep", {}, rows);
}

void DeepMergeCase() {
  std::vector<Row> rows;
  for (int depth : kDepths) {
    std::string folder = Folder("deep_merge"), path;
    MakeTree(folder, depth, "WIN.INI");
    std::string s = DeepQuestions(depth, path) + "[MERGE]\r\n" + path +
                    "\\\\WIN.INI\r\nvlq=c:\\\\tamber\\\\draw.exe ^.vlq\r\nERASE:[Old]\r\n" +
                    "ADD:[Tamber]\\N\r\n";
    WriteScript(folder, s);
    rows.push_back(Repeat(std::to_string(depth) + " levels", folder, Answers(folder)));
    Shell("rm -rf '" + folder + "'");
  }
  PrintTable("A [MERGE] of a WIN.INI d folders deep", {}, rows);
}
