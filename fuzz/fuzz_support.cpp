#include "fuzz/fuzz_support.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"

namespace fs = std::filesystem;

const std::string& FuzzRoot() {
  static const std::string root = [] {
    std::string pattern = (fs::temp_directory_path() / "kit-fuzz-XXXXXX").string();
    if (!mkdtemp(&pattern[0])) Finding("mkdtemp failed");
    std::string made = fs::canonical(pattern).string();
    // Left behind by nothing: removed when the fuzzer ends.
    static std::string to_remove = made;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(to_remove, ec);
    });
    return made;
  }();
  return root;
}

std::string FreshFolder(const std::string& rel) {
  std::string path = FuzzRoot() + "/" + rel;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path, ec);
  fs::create_directories(path);
  return path;
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool HostFileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> EntriesBelow(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    out.push_back(fs::relative(it->path(), dir).string());
  }
  return out;
}

void MapDrives(const std::string& dos_drives, const std::string& cwd) {
  setenv("DOS_DRIVES", dos_drives.c_str(), 1);
  // The drives take the current directory at start only; the fuzzer's own
  // directory comes back at once, since its corpus and seed paths given on
  // the command line may be relative to it.
  std::string own = fs::current_path().string();
  if (chdir(cwd.c_str()) != 0) Finding("chdir " + cwd);
  // The installer takes every signal that would end it; the fuzzer's own
  // (its SIGALRM timer, SIGUSR1 to stop, the crash signals) stay its own.
  static struct sigaction fuzzer[NSIG];
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, nullptr, &fuzzer[sig]);
  std::string error;
  if (!PlatformInit(error)) Finding("PlatformInit: " + error);
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &fuzzer[sig], nullptr);
  if (chdir(own.c_str()) != 0) Finding("chdir " + own);
}

void Finding(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  __builtin_trap();  // not a signal the installer handles itself
}

RunInput LayOutRun(const uint8_t* data, std::size_t size) {
  static bool started = [] {
    setenv("COMSPEC", "/nonexistent/command-processor", 1);
    setenv("PATH", "/nonexistent", 1);
    return true;
  }();
  (void)started;
  RunInput in;
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t zero = input.find('\0');
  in.script = input.substr(0, zero);
  in.answers = zero == std::string::npos ? std::string() : input.substr(zero + 1);
  in.a = FreshFolder("a");
  in.c = FreshFolder("c");
  FreshFolder("c/WINDOWS");
  WriteHostFile(in.a + "/install.inf", in.script);
  WriteHostFile(in.c + "/WINDOWS/WIN.INI", "[windows]\r\nload=\r\n\r\n[Extensions]\r\nvlq=x\r\n");
  MapDrives("A=" + in.a + ";C=" + in.c, in.a);
  return in;
}
