#include "tests/windows_build.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* v = getenv(name);
  return v ? v : "";
}

// A host path as Wine's Z: drive names it.
std::string WinePath(const std::string& path) {
  std::string out = "Z:";
  for (char c : path) out += c == '/' ? '\\' : c;
  return out;
}

bool Inside(const std::string& root, const std::string& path) {
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// One prefix per test worker: the first free of the prefixes made by
// scripts/windows-tests.sh, held for the run. Its wineserver keeps running
// between runs, so that only the first run of a worker pays for its start.
struct Slot {
  int lock = -1;
  std::string prefix;
};

Slot TakeSlot() {
  Slot slot;
  const std::string dir = Env("KIT_E2E_WINE_PREFIXES");
  int count = 0;
  while (fs::is_directory(dir + "/" + std::to_string(count))) ++count;
  if (count == 0) return slot;
  for (int i = 0; i <= count; ++i) {
    // A round without a free one waits for the worker's own.
    int n = i < count ? i : static_cast<int>(getpid()) % count;
    int fd =
        open((dir + "/" + std::to_string(n) + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0) continue;
    if (flock(fd, i < count ? LOCK_EX | LOCK_NB : LOCK_EX) == 0) {
      slot.lock = fd;
      slot.prefix = dir + "/" + std::to_string(n);
      return slot;
    }
    close(fd);
  }
  return slot;
}

// The drives of a DOS_DRIVES text, letters in lower case, folders made
// absolute against `cwd`.
std::map<char, std::string> ParseDrives(const std::string& text, const std::string& cwd) {
  std::map<char, std::string> drives;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(start, end - start);
    start = end + 1;
    if (entry.size() < 3 || entry[1] != '=') continue;
    std::string dir = entry.substr(2);
    if (dir[0] != '/') dir = cwd + "/" + dir;
    std::error_code ec;
    fs::path real = fs::canonical(dir, ec);
    drives[static_cast<char>(tolower(entry[0]))] = ec ? dir : real.string();
  }
  return drives;
}

// The prefix's drive letters become exactly the case's drives, and Z:, the
// host's root, through which Wine's own programs are reached.
void LinkDrives(const std::string& prefix, const std::map<char, std::string>& drives) {
  const std::string devices = prefix + "/dosdevices";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(devices, ec)) {
    std::string name = e.path().filename().string();
    if (name.size() == 2 && name[1] == ':' && name != "z:") fs::remove(e.path(), ec);
  }
  for (const auto& d : drives) {
    if (d.first == 'z') continue;
    fs::create_directory_symlink(d.second, devices + "/" + std::string(1, d.first) + ":", ec);
  }
}

void CopyProgram(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::create_hard_link(from, to, ec);
  if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

}  // namespace

bool OnWindowsBuild() { return !Env("KIT_E2E_WINE_INSTALLER").empty(); }

bool IsWindowsInstaller(const std::string& program) {
  if (!OnWindowsBuild()) return false;
  std::ifstream in(program, std::ios::binary);
  char magic[2] = {0, 0};
  in.read(magic, 2);
  return magic[0] == 'M' && magic[1] == 'Z';
}

bool BeginWineRun(WineRun& run, const std::string& program, const std::string& cwd_in,
                  const std::map<std::string, std::string>& env_in) {
  Slot slot = TakeSlot();
  if (slot.lock < 0) return false;
  run.lock = slot.lock;
  run.env = env_in;
  std::map<std::string, std::string>& env = run.env;
  std::string cwd = fs::canonical(cwd_in).string();
  auto listed = env.find("DOS_DRIVES");
  std::string mapping = listed != env.end() ? listed->second : Env("DOS_DRIVES");
  std::map<char, std::string> drives =
      mapping.empty() ? std::map<char, std::string>{{'c', cwd}} : ParseDrives(mapping, cwd);

  // A folder of the source tree (the sample disk) is copied: the program is
  // kept in the folder it starts from, and the tree stays as it is.
  const std::string source = fs::canonical(KIT_SOURCE_DIR).string();
  if (Inside(source, cwd)) {
    char pattern[] = "/tmp/kit-wine-XXXXXX";
    if (!mkdtemp(pattern)) {
      EndWineRun(run);
      return false;
    }
    run.copy_root = pattern;
    std::string copy = run.copy_root + "/" + fs::path(cwd).filename().string();
    fs::copy(cwd, copy, fs::copy_options::recursive);
    for (auto& d : drives) {
      if (d.second == cwd) d.second = copy;
    }
    cwd = copy;
  }
  LinkDrives(slot.prefix, drives);
  run.cwd = cwd;

  run.program = program;
  if (program == InstallerPath()) {
    run.kept = cwd + "/installer.exe";
    CopyProgram(program, run.kept);
    run.program = "installer.exe";
  }

  // Wine keeps the PATH of its registry: a host PATH only hides wine itself.
  env.erase("PATH");
  const std::string system32 = WinePath(slot.prefix + "/drive_c/windows/system32");
  env["WINEPREFIX"] = slot.prefix;
  env["WINEDEBUG"] = "-all";
  env["WINEDLLOVERRIDES"] = "winemenubuilder.exe=d;mscoree=d;mshtml=d";
  // The case's C: has no Windows folder: Wine's own DLLs come through Z:.
  env["WINEPATH"] = system32;
  auto comspec = env.find("COMSPEC");
  if (comspec != env.end() && !comspec->second.empty()) {
    if (comspec->second == KIT_SAMPLE_COMSPEC) {
      comspec->second = system32 + "\\cmd.exe";
    } else if (comspec->second[0] == '/') {
      comspec->second = WinePath(comspec->second);
    }
  }
  return true;
}

void EndWineRun(WineRun& run) {
  std::error_code ec;
  if (!run.kept.empty()) fs::remove(run.kept, ec);
  if (!run.copy_root.empty()) fs::remove_all(run.copy_root, ec);
  if (run.lock >= 0) close(run.lock);
  run = WineRun();
}

ProcessResult RunOnWindowsBuild(const std::string& program, const std::vector<std::string>& args,
                                const std::string& cwd,
                                const std::map<std::string, std::string>& env,
                                const std::string& input, int timeout_seconds) {
  WineRun run;
  if (!BeginWineRun(run, program, cwd, env)) {
    ProcessResult failed;
    failed.err = "no Wine prefix in KIT_E2E_WINE_PREFIXES";
    return failed;
  }
  std::vector<std::string> line = {run.program};
  for (const std::string& arg : args)
    line.push_back(!arg.empty() && arg[0] == '/' ? WinePath(arg) : arg);
  ProcessResult r = RunHere("wine", line, run.cwd, run.env, input, timeout_seconds);
  EndWineRun(run);
  return r;
}

std::string WindowsRecorder(const std::string& dir, const std::string& name) {
  std::string path = dir + "/" + name;
  CopyProgram(Env("KIT_E2E_WINE_RECORDER"), path);
  return path;
}
