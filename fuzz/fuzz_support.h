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
// Aborts with `what` on standard error: the fuzzer keeps the input.
[[noreturn]] void Finding(const std::string& what);

#endif
