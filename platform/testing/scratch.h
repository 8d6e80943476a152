// Test support: scratch directories that tests map as DOS drives.
#ifndef KIT_PLATFORM_TESTING_SCRATCH_H
#define KIT_PLATFORM_TESTING_SCRATCH_H

#include <cstddef>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
struct Scratch {
  std::string root;
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::string Path(const std::string& rel) const;                      // host path below root
  void Write(const std::string& rel, const std::string& bytes) const;  // makes parent dirs
  std::string Read(const std::string& rel) const;
  bool Exists(const std::string& rel) const;
  void MakeDirs(const std::string& rel) const;
};

// The bytes of the file at host path `path`; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Fixtures are written with line feeds; on disk a line end is CR LF.
std::string Crlf(const std::string& text);

// Sets DOS_DRIVES to `dos_drives` (unset when empty), changes into `cwd`
// and starts the platform layer again. Fails the test when it cannot.
void UseDrives(const std::string& dos_drives, const std::string& cwd);

// Reads a whole file through the platform layer, line by line.
std::vector<std::string> ReadLines(const std::string& path, const char* mode,
                                   std::size_t limit = 0);

#endif
