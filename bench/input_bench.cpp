// Times the two inputs that used to grow faster than they should, through
// the built installer, and shows how the time grows with the input:
//   - a [DOS] section of N MD lines making N folders in one folder (each
//     name used to read the whole folder again);
//   - an answers file whose one typed line has M bytes (the line end was
//     searched for from the start again after every read), with the peak
//     memory of the run.
//
//   input_bench INSTALLER [folder] [megabytes]
//
// Files go to `folder` (the current directory when not given); the longest
// line has `megabytes` (256 when not given), the others a quarter, a
// sixteenth and so on down to 1 MB.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Run {
  double seconds = 0;
  long peak_kb = 0;
};

// Runs the installer in `dir` (mapped as C:) with `input` as standard input.
Run Time(const std::string& installer, const std::string& dir, const std::string& input) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(input.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    setenv("DOS_DRIVES", ("C=" + dir).c_str(), 1);
    execl(installer.c_str(), installer.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  wait4(pid, &status, 0, &usage);
  Run r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peak_kb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "installer failed: %d\n", status);
    exit(1);
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 2) {
    fprintf(stderr, "usage: input_bench INSTALLER [folder]\n");
    return 2;
  }
  const std::string installer = fs::absolute(argv[1]).string();
  const fs::path base = fs::absolute(argc > 2 ? argv[2] : ".") / "input-bench";
  fs::remove_all(base);
  fs::create_directories(base);
  const std::string empty = (base / "empty").string();
  std::ofstream(empty).close();

  printf("MD lines in one folder      seconds   growth for 10x lines\n");
  double last = 0;
  for (int lines : {200, 2000}) {  // 2000 lines is all a script holds
    fs::path dir = base / ("md" + std::to_string(lines));
    fs::create_directories(dir);
    std::ofstream script(dir / "install.inf");
    script << "[DOS]\n";
    for (int i = 0; i < lines; ++i) script << "MD C:\\\\TREE\\\\SUB" << i << "\n";
    script.close();
    Run r = Time(installer, dir.string(), empty);
    printf("%8d                  %9.3f   %s\n", lines, r.seconds,
           last > 0 ? std::to_string(r.seconds / last).substr(0, 5).c_str() : "");
    last = r.seconds;
    fs::remove_all(dir);
  }

  printf("\ntyped line of      seconds   growth for 4x bytes   peak memory\n");
  last = 0;
  fs::path dir = base / "line";
  fs::create_directories(dir);
  std::ofstream(dir / "install.inf") << "[QUESTIONS]\n%A: \nC:\\\\X\n";
  int largest = argc > 3 ? atoi(argv[3]) : 256;
  int smallest = largest;
  while (smallest / 4 >= 1 && largest / smallest < 64) smallest /= 4;
  for (int mb = smallest; mb <= largest; mb *= 4) {
    const std::string answers = (base / "answers").string();
    {
      std::ofstream out(answers, std::ios::binary);
      std::string chunk(1 << 20, 'x');
      for (int i = 0; i < mb; ++i) out << chunk;
      out << "\r\n";
    }
    Run r = Time(installer, dir.string(), answers);
    printf("%5d MB        %9.3f   %-20s  %ld KB\n", mb, r.seconds,
           last > 0 ? std::to_string(r.seconds / last).substr(0, 5).c_str() : "", r.peak_kb);
    last = r.seconds;
    fs::remove(answers);
  }
  fs::remove_all(base);
  return 0;
}
