// Folders and names on Windows: the system's own drives, so that a DOS path
// goes to the system as it is. The calls for mapped drives (real paths,
// joins) serve the host-neutral code only where it has no drive letters of
// its host to use.
#include <windows.h>

#include <vector>

#include "platform/host.h"
#include "platform/memory.h"
#include "platform/wide-win32.h"

namespace {

// A call that failed for want of memory says so: it is never "not there".
void CheckMemory() {
  DWORD e = GetLastError();
  if (e == ERROR_NOT_ENOUGH_MEMORY || e == ERROR_OUTOFMEMORY) ThrowOutOfMemory();
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Writable for us: the read-only attribute is not set and the system lets
// this process open the file for writing (a file another user owns, or
// C:\Windows\win.ini without elevation, is not ours to write).
bool MayWrite(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

HostEntry Look(const std::string& path, bool follow) {
  HostEntry e;
  std::wstring w = Wide(path);
  DWORD attr = GetFileAttributesW(w.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) {
    CheckMemory();
    return e;
  }
  e.exists = true;
  e.directory = (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
  e.link = !follow && (attr & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  e.regular = !e.directory && (attr & FILE_ATTRIBUTE_DEVICE) == 0;
  e.readable = true;
  // Windows does not keep folders from being written by their read-only
  // attribute; only files carry the DOS meaning.
  if (!e.directory) e.read_only = (attr & FILE_ATTRIBUTE_READONLY) != 0 || !MayWrite(w);
  return e;
}

// The name of `path` as the folder holds it (its case), or `path` itself.
std::wstring StoredName(const std::wstring& path) {
  // A wildcard would find some other entry.
  if (path.find_first_of(L"*?") != std::wstring::npos) return path;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(path.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return path;
  FindClose(h);
  std::size_t cut = path.find_last_of(L"\\/");
  std::wstring dir = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
  if (dir.empty() && path.size() >= 2 && path[1] == L':') dir = path.substr(0, 2);
  return dir + found.cFileName;
}

}  // namespace

bool HostHasDriveLetters() { return true; }

std::string HostSystemDrives() {
  const DWORD mask = GetLogicalDrives();
  std::string letters;
  for (int i = 0; i < 26; ++i) {
    if (mask & (DWORD{1} << i)) letters += static_cast<char>('A' + i);
  }
  return letters;
}

std::string HostWorkingDirectory() {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return std::string();
  std::wstring buf(n, L'\0');
  n = GetCurrentDirectoryW(n, &buf[0]);
  buf.resize(n);
  std::string out;
  if (!Narrow(buf, out)) return std::string();
  return out;
}

std::string HostRealPath(const std::string& path) {
  std::wstring w = Wide(path);
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return std::string();
  std::wstring buf(n, L'\0');
  n = GetFullPathNameW(w.c_str(), n, &buf[0], nullptr);
  buf.resize(n);
  if (GetFileAttributesW(buf.c_str()) == INVALID_FILE_ATTRIBUTES) return std::string();
  std::string out;
  if (!Narrow(buf, out)) return std::string();
  return out;
}

std::string HostAbsolute(const std::string& base, const std::string& path) {
  bool absolute = (path.size() >= 2 && path[1] == ':') || (!path.empty() && IsSeparator(path[0]));
  return absolute ? path : HostJoin(base, path);
}

std::string HostJoin(const std::string& dir, const std::string& name) {
  if (dir.empty() || IsSeparator(dir.back())) return dir + name;
  return dir + "\\" + name;
}

bool HostInside(const std::string& root, const std::string& path) {
  if (path.size() < root.size()) return false;
  for (std::size_t i = 0; i < root.size(); ++i) {
    if (Upper(root[i]) != Upper(path[i]) && !(IsSeparator(root[i]) && IsSeparator(path[i]))) {
      return false;
    }
  }
  return path.size() == root.size() || IsSeparator(root.back()) || IsSeparator(path[root.size()]);
}

std::vector<std::string> HostNamesBelow(const std::string& root, const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path.substr(root.size())) {
    if (IsSeparator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

HostEntry HostLook(const std::string& path) { return Look(path, true); }

HostEntry HostLookHere(const std::string& path) { return Look(path, false); }

// The system walks a path with a drive letter itself: no folder is held.
HostFolder HostOpenFolder(const std::string&) { return kNoFolder; }
HostFolder HostOpenFolderAt(HostFolder, const std::string&) { return kNoFolder; }
void HostCloseFolder(HostFolder) {}
HostEntry HostLookAt(HostFolder, const std::string&) { return HostEntry(); }
bool HostListFolderAt(HostFolder, std::vector<std::string>&) { return false; }
int HostMakeFolderAt(HostFolder, const std::string&) { return kHostFailed; }

int HostMakeFolder(const std::string& path) {
  if (CreateDirectoryW(Wide(path).c_str(), nullptr)) return kHostMade;
  return GetLastError() == ERROR_ALREADY_EXISTS ? kHostExists : kHostFailed;
}

bool HostRenameNoReplace(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the system refuses an existing `to`.
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), 0) != 0;
}

bool HostRenameReplace(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), StoredName(Wide(to)).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool HostRemove(const std::string& path) { return DeleteFileW(Wide(path).c_str()) != 0; }

bool HostHardLink(const std::string& existing, const std::string& link) {
  return CreateHardLinkW(Wide(link).c_str(), Wide(existing).c_str(), nullptr) != 0;
}

bool HostSyncFolderOf(const std::string&) {
  // Windows cannot flush a folder's entries; a rename with
  // MOVEFILE_WRITE_THROUGH is on the disk when it returns.
  return true;
}

bool HostSameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info[2];
  const std::string* paths[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    HANDLE h = CreateFileW(Wide(*paths[i]).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BOOL ok = GetFileInformationByHandle(h, &info[i]);
    CloseHandle(h);
    if (!ok) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
         info[0].nFileIndexLow == info[1].nFileIndexLow;
}

bool HostFreeBytes(const std::string& path, unsigned long long& bytes) {
  ULARGE_INTEGER avail, total, free_all;
  if (!GetDiskFreeSpaceExW(Wide(path).c_str(), &avail, &total, &free_all)) return false;
  bytes = avail.QuadPart;
  return true;
}
