/*
 * Gives each test a private folder tree that can stand in for DOS drives, with helpers to fill it,
 * inspect it and start the platform layer over it. The tree is written and read by host path
 * through the C++ library, while ReadLines goes through the platform layer, so a test can set one
 * against the other. Where a path relies on the drive mapping, UseDrives has to come first.
 */
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#ifdef _WIN32
#include <direct.h>
#include <random>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

Scratch::Scratch() {
#ifdef _WIN32
  // The Windows build's tests: a fresh folder of a random name.
  std::random_device random;
  for (;;) {
    fs::path p = fs::temp_directory_path() / ("kit-test-" + std::to_string(random()));
    // create_directory gives false when a folder of that name is already there, so the loop draws
    // another name; other failures throw.
    if (fs::create_directory(p)) {
      root = fs::canonical(p).string();
      return;
    }
  }
#else
  std::string pattern = (fs::temp_directory_path() / "kit-test-XXXXXX").string();
  // mkdtemp fills in the X's in place and returns a pointer into `pattern`, which must therefore
  // be writable and live until root is set.
  char* made = mkdtemp(&pattern[0]);
  if (!made) throw std::runtime_error("mkdtemp failed");
  root = fs::canonical(made).string();
#endif
}

Scratch::~Scratch() {
  std::error_code ec;
  // Read-only files and folders made by tests must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Done before the iterator moves on, because the next increment opens this entry if it is a
    // folder and needs the right to read it.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(root, ec);
}

std::string Scratch::Path(const std::string& rel) const { return root + "/" + rel; }

void Scratch::Write(const std::string& rel, const std::string& bytes) const {
  fs::path p(Path(rel));
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Scratch::Read(const std::string& rel) const { return ReadFile(Path(rel)); }

bool Scratch::Exists(const std::string& rel) const {
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts as there.
  return fs::exists(fs::symlink_status(Path(rel), ec));
}

void Scratch::MakeDirs(const std::string& rel) const { fs::create_directories(Path(rel)); }

std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void UseDrives(const std::string& dos_drives, const std::string& cwd) {
#ifdef _WIN32
  // Not read by the Windows build; set all the same, to show that.
  _putenv_s("DOS_DRIVES", dos_drives.c_str());
  ASSERT_EQ(_chdir(cwd.c_str()), 0) << cwd;
#else
  if (dos_drives.empty()) {
    unsetenv("DOS_DRIVES");
  } else {
    setenv("DOS_DRIVES", dos_drives.c_str(), 1);
  }
  // A failed ASSERT leaves only this function; the calling test goes on unless it looks for the
  // failure itself.
  ASSERT_EQ(chdir(cwd.c_str()), 0) << cwd;
#endif
  std::string error;
  ASSERT_TRUE(PlatformInit(error)) << error;
}

std::vector<std::string> ReadLines(const std::string& path, const char* mode, std::size_t limit) {
  std::vector<std::string> lines;
  PlatformFile* f = OpenFile(path, mode);
  // ASSERT needs a function that returns void, hence EXPECT here and a separate way out for null.
  EXPECT_NE(f, nullptr) << path;
  if (!f) return lines;
  std::string line;
  while (ReadFileLine(f, limit, line)) lines.push_back(line);
  EXPECT_TRUE(CloseFile(f));
  return lines;
}
