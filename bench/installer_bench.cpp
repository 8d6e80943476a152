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
// Cases: merge mixed longline erased goto md answer console script (all when none is
// named). Each runs at three sizes, ten times apart; --scale multiplies
// them (merge: 5, 50 and 500 MB at scale 1). The growth column is the time
// at a size divided by the time at the size ten times smaller: linear is
// about 10, quadratic about 100. Files are removed afterwards.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string g_dir = "/tmp";
std::string g_installer = KIT_INSTALLER_PATH;
int g_rounds = 5;
double g_scale = 1;

double Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Run {
  double seconds = 0;
  long peak_kb = 0;
  long calls = 0;  // read and write system calls
  int status = -1;
};

// Reads "syscr" and "syscw" of a process that has ended but is not yet
// reaped.
long CountCalls(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/io";
  FILE* f = fopen(path.c_str(), "r");
  if (!f) return -1;
  char key[64];
  long value, total = 0;
  while (fscanf(f, "%63s %ld", key, &value) == 2) {
    if (!strcmp(key, "syscr:") || !strcmp(key, "syscw:")) total += value;
  }
  fclose(f);
  return total;
}

// Runs `argv` in `cwd` with `input` as standard input (a file, or
// /dev/null) and standard output thrown away.
Run Spawn(const std::vector<std::string>& argv, const std::string& cwd,
          const std::string& input = "/dev/null", const std::string& drives = "") {
  Run r;
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    int in = open(input.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    if (!drives.empty()) setenv("DOS_DRIVES", drives.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  siginfo_t info;
  waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  r.seconds = Now() - start;
  r.calls = CountCalls(pid);
  int status = 0;
  struct rusage use;
  wait4(pid, &status, 0, &use);
  r.peak_kb = use.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

Run Installer(const std::string& folder, const std::string& input = "/dev/null") {
  Run r = Spawn({g_installer}, folder, input, "C=" + folder);
  if (r.status != 0) {
    fprintf(stderr, "installer_bench: the installer ended with %d in %s\n", r.status,
            folder.c_str());
    exit(1);
  }
  return r;
}

void Shell(const std::string& command) {
  if (system(command.c_str()) != 0) {
    fprintf(stderr, "installer_bench: failed: %s\n", command.c_str());
    exit(1);
  }
}

// Writes a file in pieces, so that this program stays small: the peak
// memory of a child starts from its parent's.
struct Writer {
  FILE* f;
  std::string buf;
  explicit Writer(const std::string& path) : f(fopen(path.c_str(), "wb")) {}
  void Put(const std::string& s) {
    buf += s;
    if (buf.size() > (1 << 16)) Flush();
  }
  void Flush() {
    fwrite(buf.data(), 1, buf.size(), f);
    buf.clear();
  }
  ~Writer() {
    Flush();
    fclose(f);
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string Folder(const std::string& name) {
  std::string path = g_dir + "/installer_bench_" + name;
  Shell("rm -rf '" + path + "' && mkdir -p '" + path + "'");
  return path;
}

// One line of the table: size, installer time, growth against the line
// before, peer times and their ratios, peak memory and calls.
struct Row {
  std::string size;
  double seconds = 0;
  std::vector<double> peers;
  long peak_kb = 0;
  long calls = 0;
};

void PrintTable(const std::string& title, const std::vector<std::string>& peer_names,
                const std::vector<Row>& rows) {
  printf("\n%s\n%10s %10s %7s", title.c_str(), "size", "time s", "growth");
  for (const std::string& p : peer_names) printf(" %10s %8s", (p + " s").c_str(), "ratio");
  printf(" %9s %9s\n", "peak KB", "calls");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    printf("%10s %10.4f", r.size.c_str(), r.seconds);
    if (i == 0) {
      printf(" %7s", "");
    } else {
      printf(" %7.1f", r.seconds / rows[i - 1].seconds);
    }
    for (double p : r.peers) printf(" %10.4f %8.2f", p, r.seconds / p);
    printf(" %9ld %9ld\n", r.peak_kb, r.calls);
  }
  fflush(stdout);
}

// Rounds of the installer alone on inputs that a run does not change.
Row Repeat(const std::string& size, const std::string& folder,
           const std::string& input = "/dev/null") {
  Row row;
  row.size = size;
  std::vector<double> times;
  for (int i = 0; i < g_rounds; ++i) {
    Run r = Installer(folder, input);
    times.push_back(r.seconds);
    row.peak_kb = std::max(row.peak_kb, r.peak_kb);
    row.calls = r.calls;
  }
  row.seconds = Median(times);
  return row;
}

std::string MegabytesLabel(double mb) {
  char buf[32];
  snprintf(buf, sizeof buf, mb < 1 ? "%.2f MB" : mb < 10 ? "%.1f MB" : "%.0f MB", mb);
  return buf;
}

// --- [MERGE] on a large WIN.INI -----------------------------------------------

// About `bytes` of INI text: numbered sections of settings, five of them
// erased by the script, and an [Extensions] section in the middle. With
// `bare_lf`, every second line ends in a line feed alone.
void MakeIni(const std::string& path, double bytes, bool bare_lf) {
  Writer w(path);
  double size = 0;
  bool extensions_done = false;
  int line = 0;
  auto put = [&](const std::string& text) {
    std::string s = text + (bare_lf && ++line % 2 == 0 ? "\n" : "\r\n");
    size += static_cast<double>(s.size());
    w.Put(s);
  };
  for (int section = 0; size < bytes; ++section) {
    put("[Section" + std::to_string(section) + "]");
    for (int key = 0; key < 100; ++key) {
      put("Key" + std::to_string(key) + "=a value of some setting, number " +
          std::to_string(section));
    }
    put("");
    if (!extensions_done && size > bytes / 2) {
      extensions_done = true;
      put("[Extensions]");
      for (int ext = 0; ext < 1000; ++ext) {
        put("e" + std::to_string(ext) + "=c:\\apps\\viewer.exe ^.e" + std::to_string(ext));
      }
      put("vlq=c:\\old\\draw.exe ^.vlq");
      put("");
    }
  }
}

void WriteScript(const std::string& folder, const std::string& text) {
  Writer w(folder + "/install.inf");
  w.Put(text);
}

const char* const kMergeScript =
    "[MERGE]\r\n"
    "C:\\\\WIN.INI\r\n"
    "vlq=c:\\\\tamber\\\\draw.exe ^.vlq\r\n"
    "ERASE:[Section3]\r\nERASE:[Section10]\r\nERASE:[Section50]\r\n"
    "ERASE:[Section100]\r\nERASE:[Section200]\r\n"
    "ADD:[Tamber]\\N\r\nADD:Path=c:\\\\tamber\\N\r\n";

// The merge against cp and cp + sync of the same file, each round from the
// same WIN.INI with nothing waiting to be written.
void MergeCase(bool bare_lf) {
  std::string folder = Folder(bare_lf ? "mixed" : "merge");
  WriteScript(folder, kMergeScript);
  std::string ini = folder + "/WIN.INI", bak = folder + "/WIN.BAK", copy = folder + "/COPY.INI";
  std::vector<Row> rows;
  for (double mb : {5.0, 50.0, 500.0}) {
    mb *= g_scale;
    MakeIni(ini, mb * 1e6, bare_lf);
    std::vector<double> merge, cp, cp_sync, ratio;
    Row row;
    row.size = MegabytesLabel(mb);
    for (int i = 0; i < g_rounds; ++i) {
      sync();
      Run m = Installer(folder);
      merge.push_back(m.seconds);
      row.peak_kb = std::max(row.peak_kb, m.peak_kb);
      row.calls = m.calls;
      rename(bak.c_str(), ini.c_str());  // the old text back
      sync();
      Run c = Spawn({"cp", ini, copy}, folder);
      Run s = Spawn({"sync", copy}, folder);
      cp_sync.push_back(c.seconds + s.seconds);
      ratio.push_back(m.seconds / (c.seconds + s.seconds));
      unlink(copy.c_str());
      sync();
      Run c2 = Spawn({"cp", ini, copy}, folder);
      cp.push_back(c2.seconds);
      unlink(copy.c_str());
    }
    row.seconds = Median(merge);
    row.peers = {Median(cp), Median(cp_sync)};
    rows.push_back(row);
    printf("  %s: merge / (cp + sync) per round, median %.2f, worst %.2f\n", row.size.c_str(),
           Median(ratio), *std::max_element(ratio.begin(), ratio.end()));
  }
  PrintTable(bare_lf ? "[MERGE], every second line ending in a bare line feed"
                     : "[MERGE] of WIN.INI (five sections erased, two ADD lines)",
             {"cp", "cp+sync"}, rows);
  Shell("rm -rf '" + folder + "'");
}

// --- One long line --------------------------------------------------------------

// A WIN.INI that is one line, ending in a bare line feed, which the copy
// must look at (it starts with '[').
void LongLineCase() {
  std::string folder = Folder("longline");
  WriteScript(folder, kMergeScript);
  std::string ini = folder + "/WIN.INI", bak = folder + "/WIN.BAK";
  std::vector<Row> rows;
  for (double mb : {5.0, 50.0, 500.0}) {
    mb *= g_scale;
    {
      Writer w(ini);
      w.Put("[Long");
      std::string piece(1 << 16, 'x');
      for (double size = 0; size < mb * 1e6; size += piece.size()) w.Put(piece);
      w.Put("\n");
    }
    std::vector<double> times;
    Row row;
    row.size = MegabytesLabel(mb);
    for (int i = 0; i < g_rounds; ++i) {
      sync();
      Run r = Installer(folder);
      times.push_back(r.seconds);
      row.peak_kb = std::max(row.peak_kb, r.peak_kb);
      row.calls = r.calls;
      rename(bak.c_str(), ini.c_str());
    }
    row.seconds = Median(times);
    rows.push_back(row);
  }
  PrintTable("[MERGE] of a WIN.INI that is one line", {}, rows);
  Shell("rm -rf '" + folder + "'");
}

// --- Erased sections -------------------------------------------------------------

// A WIN.INI made of short erased sections: each one drops and seeks back.
void ErasedCase() {
  std::string folder = Folder("erased");
  WriteScript(folder, "[MERGE]\r\nC:\\\\WIN.INI\r\nx\r\nERASE:[Old]\r\n");
  std::vector<Row> rows;
  for (double mb : {0.1, 1.0, 10.0}) {
    mb *= g_scale;
    std::vector<double> times;
    Row row;
    row.size = MegabytesLabel(mb);
    for (int i = 0; i < g_rounds; ++i) {
      {
        Writer w(folder + "/WIN.INI");
        for (double size = 0; size < mb * 1e6; size += 16) w.Put("[Old]\r\nk=value\r\n");
      }
      Run r = Installer(folder);
      times.push_back(r.seconds);
      row.peak_kb = std::max(row.peak_kb, r.peak_kb);
      row.calls = r.calls;
    }
    row.seconds = Median(times);
    rows.push_back(row);
  }
  PrintTable("[MERGE] of a WIN.INI of erased sections", {}, rows);
  Shell("rm -rf '" + folder + "'");
}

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
    std::vector<double> times;
    Row row;
    row.size = std::to_string(lines) + " MD";
    for (int i = 0; i < g_rounds; ++i) {
      Shell("rm -rf '" + folder + "/TREE'");
      Run r = Installer(folder);
      times.push_back(r.seconds);
      row.peak_kb = std::max(row.peak_kb, r.peak_kb);
      row.calls = r.calls;
    }
    row.seconds = Median(times);
    rows.push_back(row);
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

}  // namespace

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
    cases = {"merge", "mixed", "erased", "goto", "md", "answer", "console", "script"};
  printf("installer: %s\nfolder: %s, %d rounds, scale %g\n", g_installer.c_str(), g_dir.c_str(),
         g_rounds, g_scale);
  for (const std::string& c : cases) {
    if (c == "merge") {
      MergeCase(false);
    } else if (c == "mixed") {
      MergeCase(true);
    } else if (c == "longline") {
      LongLineCase();
    } else if (c == "erased") {
      ErasedCase();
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
