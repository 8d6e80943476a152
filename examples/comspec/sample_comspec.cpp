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

// The host directory of each drive letter, from DOS_DRIVES.
bool DriveRoot(char letter, std::string& root) {
  const char* mapping = getenv("DOS_DRIVES");
  if (!mapping) return false;
  std::string all(mapping);
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string entry = all.substr(start, end - start);
    start = end + 1;
    if (entry.size() >= 3 && entry[1] == '=' &&
        std::toupper(static_cast<unsigned char>(entry[0])) == letter) {
      char* real = realpath(entry.substr(2).c_str(), nullptr);
      if (!real) return false;
      root = real;
      free(real);
      return true;
    }
  }
  return false;
}

// The entry of `dir` that `name` names, ignoring case (an exact match wins).
std::string MatchEntry(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.c_str());
  if (!d) return name;
  std::string found;
  while (struct dirent* e = readdir(d)) {
    if (name == e->d_name) {
      found = name;
      break;
    }
    if (found.empty() && strcasecmp(name.c_str(), e->d_name) == 0) found = e->d_name;
  }
  closedir(d);
  return found.empty() ? name : found;
}

// A DOS path with a drive letter, as a host path on that drive.
bool Resolve(const std::string& dos, std::string& host, std::string& error) {
  if (dos.size() < 2 || dos[1] != ':' || !std::isalpha(static_cast<unsigned char>(dos[0]))) {
    error = "only paths with a drive letter are understood: '" + dos + "'";
    return false;
  }
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(dos[0])));
  std::string root;
  if (!DriveRoot(letter, root)) {
    error = std::string("drive ") + letter + ": is not mapped in DOS_DRIVES";
    return false;
  }
  std::vector<std::string> parts;
  std::string part;
  std::string rest = dos.substr(2) + "\\";
  for (char c : rest) {
    if (c != '\\' && c != '/') {
      part += c;
      continue;
    }
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // never above the drive's root
    } else if (!part.empty() && part != ".") {
      std::string dir = root;
      for (const std::string& p : parts) dir += "/" + p;
      parts.push_back(MatchEntry(dir, part));
    }
    part.clear();
  }
  host = root;
  for (const std::string& p : parts) host += "/" + p;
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
