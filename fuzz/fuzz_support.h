// What the fuzz targets share: one scratch folder for the process, mapped
// as drives, emptied between inputs, and checks that abort on a finding.
#ifndef KIT_FUZZ_FUZZ_SUPPORT_H
#define KIT_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The scratch folder (made once, under the system's temporary folder).
const std::string& FuzzRoot();
// `rel` below the root; made or emptied.
std::string FreshFolder(const std::string& rel);
void WriteHostFile(const std::string& path, const std::string& bytes);
std::string ReadHostFile(const std::string& path);
bool HostFileExists(const std::string& path);
// The names of every entry below `dir`, as paths relative to it.
std::vector<std::string> EntriesBelow(const std::string& dir);
// Maps the drives (DOS_DRIVES form) with `cwd` the working directory.
void MapDrives(const std::string& dos_drives, const std::string& cwd);
// A run's input: a script, then a zero byte, then the answers file.
struct RunInput {
  std::string script;
  std::string answers;
  std::string a;  // the folder of drive A:, which holds install.inf
  std::string c;  // the folder of drive C:, with WINDOWS\WIN.INI
};
// Lays the input out as drives A: (the script) and C: (a small WIN.INI),
// mapped, with no command processor to be found (so that every command line
// fails and every armed ONERROR branch runs).
RunInput LayOutRun(const uint8_t* data, std::size_t size);
// Aborts with `what` on standard error: the fuzzer keeps the input.
[[noreturn]] void Finding(const std::string& what);

#endif
