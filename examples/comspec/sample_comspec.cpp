// SAMPLE ONLY: a stand-in for the DOS command processor, for the sample
// installation disk.
//
// The installer runs each command line of a [DOS] section as
//     COMSPEC /c <line>
// On a POSIX host there is no DOS command processor, so the demo names this
// program in COMSPEC. It understands exactly what the sample's install.inf
// uses and nothing more:
//
//     COPY <source> <target>
//     A:\GRPLINK.EXE <Windows directory> <application directory>
//
// where <source> is a DOS path with a drive letter whose last name may hold
// the wildcards * and ?, and <target> an existing directory (the files keep
// their names) or, for a single source file, a file name. DOS paths resolve
// through DOS_DRIVES ("A=/media/disk1;C=/srv/dosc") the way the installer
// resolves them: names match case-insensitively, "." and ".." are taken
// within the drive, and nothing outside a drive's directory is ever reached.
//
// GRPLINK.EXE is a Windows program: for it this sample says that Windows is
// not available here and ends with exit status 1, and the script goes on.
//
// Anything else (another command, a relative path, an unmapped drive, a
// missing file) is reported on standard error and ends with exit status 1,
// so that a script that needs more shows it loudly. To install with a real
// command processor, name it in COMSPEC instead (README.md shows how).
#include <dirent.h>
#include <fnmatch.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/drives.h"

namespace {

const char kName[] = "sample command processor";

int Fail(const std::string& message) {
  std::cerr << kName << ": " << message << "\n";
  return 1;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A DOS path with a drive letter, as a host path on that drive, resolved
// by the installer's own platform layer.
bool Resolve(const std::string& dos, std::string& host, std::string& error) {
  if (dos.size() < 2 || dos[1] != ':' || !std::isalpha(static_cast<unsigned char>(dos[0]))) {
    error = "only paths with a drive letter are understood: '" + dos + "'";
    return false;
  }
  if (!ResolvePath(dos, host)) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(dos[0])));
    error = std::string("drive ") + letter +
            ": is not mapped in DOS_DRIVES, or the path leads outside it: '" + dos + "'";
    return false;
  }
  return true;
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << in.rdbuf();
  out.close();
  return static_cast<bool>(out);
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string w;
  for (char c : line + " ") {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  return words;
}

int Copy(const std::string& source, const std::string& target) {
  std::string error;
  std::size_t cut = source.find_last_of("\\/");
  if (cut == std::string::npos || cut < 2) {
    return Fail("COPY needs a source with a drive and a directory: '" + source + "'");
  }
  std::string src_dir, dst;
  if (!Resolve(source.substr(0, cut), src_dir, error) || !Resolve(target, dst, error)) {
    return Fail(error);
  }
  std::string pattern = Upper(source.substr(cut + 1));
  bool wild = pattern.find_first_of("*?") != std::string::npos;
  if (pattern == "*.*") pattern = "*";  // as in DOS: every file, with a dot or not

  std::vector<std::string> names;
  if (DIR* d = opendir(src_dir.c_str())) {
    while (struct dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (IsFile(src_dir + "/" + name) && fnmatch(pattern.c_str(), Upper(name).c_str(), 0) == 0) {
        names.push_back(name);
      }
    }
    closedir(d);
  }
  if (names.empty()) return Fail("COPY: file not found: '" + source + "'");

  bool into_dir = IsDirectory(dst);
  if (!into_dir && (wild || names.size() > 1)) {
    return Fail("COPY: the target of several files must be a directory: '" + target + "'");
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string to = into_dir ? dst + "/" + name : dst;
    if (!CopyFile(src_dir + "/" + name, to)) {
      return Fail("COPY: cannot copy '" + name + "' to '" + target + "'");
    }
    std::cout << Upper(name) << "\n";
  }
  std::cout << "        " << names.size() << " file(s) copied\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || strcasecmp(argv[1], "/c") != 0) {
    return Fail("expected the arguments /c and one command line");
  }
  std::string error;
  if (!StartDrives(error)) return Fail(error);
  std::string line = argv[2];
  std::vector<std::string> words = Words(line);
  if (words.empty()) return Fail("empty command line");
  if (Upper(words[0]) == "COPY") {
    if (words.size() != 3) return Fail("COPY takes a source and a target: '" + line + "'");
    return Copy(words[1], words[2]);
  }
  // The program's name, with or without its path and extension.
  std::string program = Upper(words[0].substr(words[0].find_last_of("\\/:") + 1));
  if (program == "GRPLINK.EXE" || program == "GRPLINK") {
    return Fail("Windows is not available here, so " + words[0] +
                " cannot run.\nThe Tamber Applications group is made when GRPLINK runs under "
                "Windows:\nstart Windows and run " +
                line);
  }
  return Fail("this sample understands only COPY, not: '" + line + "'");
}
