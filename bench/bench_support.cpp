/*
 * Runs child programs, measures them and prints the results as tables. Spawn does the measuring;
 * Installer adds the drive mapping and the exit on failure, and Repeat turns several Installer
 * runs into one Row for PrintTable. Writer and Folder prepare the inputs beforehand. The settings
 * are plain globals, so they must be set before a case starts.
 */
#include "bench/bench_support.h"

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
#include <string>
#include <vector>

std::string g_dir = "/tmp";
std::string g_installer = KIT_INSTALLER_PATH;
int g_rounds = 5;
double g_scale = 1;

namespace {

double Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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

}  // namespace

// Runs `argv` in `cwd` with `input` as standard input (a file, or
// /dev/null) and standard output thrown away.
Run Spawn(const std::vector<std::string>& argv, const std::string& cwd, const std::string& input,
          const std::string& drives) {
  Run r;
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    // The folder changes before the input is opened, so a relative `input` is looked up in `cwd`.
    // Standard error stays shared with the parent. A failed setup ends with 126 and a failed exec
    // with 127, through _exit, so that output still buffered by the parent is not written twice.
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
  // WNOWAIT leaves the ended child unreaped, which keeps its /proc entry readable for CountCalls.
  // The wait4 below then reaps it and fetches its usage; reaping first would lose the call counts.
  waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  r.seconds = Now() - start;
  r.calls = CountCalls(pid);
  int status = 0;
  struct rusage use;
  wait4(pid, &status, 0, &use);
  r.peak_kb = use.ru_maxrss;
  r.cpu = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
          static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
  // A child killed by a signal has no exit code and is reported as -1, so Installer treats it as a
  // failure too.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

Run Installer(const std::string& folder, const std::string& input,
              const std::vector<std::string>& args) {
  std::vector<std::string> argv = {g_installer};
  argv.insert(argv.end(), args.begin(), args.end());
  Run r = Spawn(argv, folder, input, "C=" + folder);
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

Writer::Writer(const std::string& path) : f(std::fopen(path.c_str(), "wb")) {}

void Writer::Put(const std::string& s) {
  buf += s;
  // Text gathers until it passes 65536 bytes, so many short Puts cost few writes while the buffer
  // stays small.
  if (buf.size() > (1 << 16)) Flush();
}

void Writer::Flush() {
  std::fwrite(buf.data(), 1, buf.size(), f);
  buf.clear();
}

Writer::~Writer() {
  Flush();
  std::fclose(f);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // Needs at least one value. Five values give index 2, the middle; four also give index 2, the
  // larger of the two middle ones.
  return v[v.size() / 2];
}

std::string Folder(const std::string& name) {
  std::string path = g_dir + "/installer_bench_" + name;
  Shell("rm -rf '" + path + "' && mkdir -p '" + path + "'");
  return path;
}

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
      // Growth compares with the row above, so rows must come in order of size: 2.0 s after 0.2 s
      // prints 10.0.
      printf(" %7.1f", r.seconds / rows[i - 1].seconds);
    }
    for (double p : r.peers) printf(" %10.4f %8.2f", p, r.seconds / p);
    printf(" %9ld %9ld\n", r.peak_kb, r.calls);
  }
  fflush(stdout);
}

// Rounds of the installer alone, each after `before` when there is one.
Row Repeat(const std::string& size, const std::string& folder, const std::string& input,
           const std::vector<std::string>& args, const std::function<void()>& before) {
  Row row;
  row.size = size;
  std::vector<double> times;
  for (int i = 0; i < g_rounds; ++i) {
    if (before) before();
    Run r = Installer(folder, input, args);
    times.push_back(r.seconds);
    // Peak memory is the highest of all rounds, while the call count is that of the last round.
    row.peak_kb = std::max(row.peak_kb, r.peak_kb);
    row.calls = r.calls;
  }
  row.seconds = Median(times);
  return row;
}

std::string MegabytesLabel(double mb) {
  char buf[32];
  // Fewer decimals as the size grows: 0.5 gives "0.50 MB", 5 gives "5.0 MB" and 50 gives "50 MB".
  snprintf(buf, sizeof buf, mb < 1 ? "%.2f MB" : mb < 10 ? "%.1f MB" : "%.0f MB", mb);
  return buf;
}
void WriteScript(const std::string& folder, const std::string& text) {
  // The destructor flushes and closes the file on return, so a run started afterwards reads the
  // whole script.
  Writer w(folder + "/install.inf");
  w.Put(text);
}
