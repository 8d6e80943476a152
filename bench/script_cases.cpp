// The installer benchmark's script cases: go-tos, MD lines, a typed line,
// console output and a script beyond the line table.
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_support.h"

// --- Scripts -------------------------------------------------------------------

// A chain of go-tos: the first section jumps to the last labelled one, each
// one to the one before it, the second to the end. An empty section stands
// behind each one (the line table holds 2000 lines, the section table 4000
// records).
void GotoCase() {
  std::vector<Row> rows;
  for (int jumps : {20, 200, 1998}) {
    std::string folder = Folder("goto");
    std::string s = "[QUESTIONS]\r\n?Go Y\r\nY: G L" + std::to_string(jumps) + "\r\n";
    for (int k = 1; k <= jumps; ++k) {
      s += "[CONFIRM]:L" + std::to_string(k) + "\r\nY: G " +
           (k == 1 ? std::string("END") : "L" + std::to_string(k - 1)) + "\r\n";
      s += "[CONFIRM]:P" + std::to_string(k) + "\r\n";
    }
    s += "[CONFIRM]:END\r\n";
    WriteScript(folder, s);
    Shell("printf '\\n' > '" + folder + "/answers'");
    rows.push_back(Repeat(std::to_string(2 * jumps + 2) + " sect", folder, folder + "/answers"));
    Shell("rm -rf '" + folder + "'");
  }
  PrintTable("A chain of go-tos over every second section", {}, rows);
}

// MD lines that each make a new folder beside all the others.
void MdCase() {
  std::vector<Row> rows;
  for (int lines : {20, 200, 1999}) {
    std::string folder = Folder("md");
    std::string s = "[DOS]\r\n";
    for (int i = 0; i < lines; ++i) s += "MD C:\\\\TREE\\\\D" + std::to_string(i) + "\r\n";
    WriteScript(folder, s);
    rows.push_back(Repeat(std::to_string(lines) + " MD", folder, "/dev/null", {},
                          [&] { Shell("rm -rf '" + folder + "/TREE'"); }));
    Shell("rm -rf '" + folder + "'");
  }
  PrintTable("MD lines in one folder", {}, rows);
}

// An answers file whose one line, the answer to a directory question, is
// long.
void AnswerCase() {
  std::string folder = Folder("answer");
  WriteScript(folder, "[QUESTIONS]\r\n%A: Where? \r\nC:\\\\APP\r\n");
  std::vector<Row> rows;
  for (double mb : {0.16, 1.6, 16.0}) {
    mb *= g_scale;
    {
      Writer w(folder + "/answers");
      std::string piece(4096, 'x');
      for (double size = 0; size < mb * 1e6; size += 4096) w.Put(piece);
      w.Put("\n");
    }
    rows.push_back(Repeat(MegabytesLabel(mb), folder, folder + "/answers"));
  }
  PrintTable("A typed line from an answers file", {}, rows);
  Shell("rm -rf '" + folder + "'");
}

// Text shown by many sections: a display line of 255 characters in every
// second one, the most the tables hold.
void ConsoleCase() {
  std::vector<Row> rows;
  for (int sections : {40, 400, 4000}) {
    std::string folder = Folder("console");
    std::string s;
    for (int k = 0; k < sections; ++k) {
      s += "[QUESTIONS]\r\n";
      if (k % 2 == 0) s += "\"" + std::string(252, 'a' + k % 26) + "\\N\r\n";
    }
    WriteScript(folder, s);
    rows.push_back(Repeat(std::to_string(sections) + " sect", folder));
    Shell("rm -rf '" + folder + "'");
  }
  PrintTable("Console output of a script at the loader's limits", {}, rows);
}

// A script far beyond the line table: loading stops at line 2001 and the
// memory screen is shown.
void ScriptCase() {
  std::string folder = Folder("script");
  std::vector<Row> rows;
  for (double mb : {2.5, 25.0, 250.0}) {
    mb *= g_scale;
    {
      Writer w(folder + "/install.inf");
      w.Put("[QUESTIONS]\r\n");
      std::string line = "\"" + std::string(252, 's') + "\r\n";
      for (double size = 0; size < mb * 1e6; size += static_cast<double>(line.size())) w.Put(line);
    }
    rows.push_back(Repeat(MegabytesLabel(mb), folder));
  }
  PrintTable("A script of many lines (loading stops at line 2001)", {}, rows);
  Shell("rm -rf '" + folder + "'");
}
