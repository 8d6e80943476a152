// Folders and names on POSIX hosts: real paths, folder listings, and the
// single calls behind the DOS-name operations.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "platform/host.h"
#include "platform/memory.h"

namespace {

// A call that failed for want of memory says so: it is never "not there".
void CheckMemory() {
  // Reads errno, so it must follow the failed call directly, before another call can change it.
  // For other errors it returns with errno untouched, and callers go on to test it.
  if (errno == ENOMEM) ThrowOutOfMemory();
}

// What a look of a folder's entry tells: its kind, which entry it is and
// when it changed.
HostEntry KindOf(const struct stat& st) {
  HostEntry e;
  e.exists = true;
  e.directory = S_ISDIR(st.st_mode);
  e.link = S_ISLNK(st.st_mode);
  e.regular = S_ISREG(st.st_mode);
  // The device number sits above bit 40 and the inode number below: device 2, inode 5 gives (2 <<
  // 40) ^ 5. The folder cache compares this value to tell whether a path still leads to the same
  // folder.
  e.identity = (static_cast<unsigned long long>(st.st_dev) << 40) ^
               static_cast<unsigned long long>(st.st_ino);
  // The status change time in nanoseconds. For a folder it moves when an entry is added, removed
  // or renamed, which is what lets the cached names go stale.
  e.changed = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  return e;
}

// Adds the two access checks, which need a path. HostLookAt has only a handle and a name and uses
// KindOf alone, so read_only and readable keep their defaults there.
HostEntry EntryOf(const struct stat& st, const std::string& path) {
  HostEntry e = KindOf(st);
  // Read-only is the DOS attribute: no write bit at all, or not ours to write.
  e.read_only = (st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
  e.readable = access(path.c_str(), R_OK) == 0;
  return e;
}

}  // namespace

bool HostHasDriveLetters() { return false; }

std::string HostSystemDrives() { return std::string(); }

std::string HostWorkingDirectory() {
  std::string buf(4096, '\0');
  // ERANGE means the path and its closing zero did not fit: the buffer doubles from 4096 to 8192
  // and so on. Another error gives an empty string.
  while (!getcwd(&buf[0], buf.size())) {
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
  // Built from the C string so that the unused zeros at the end of the buffer are not part of the
  // result.
  return std::string(buf.c_str());
}

// Resolves links, "." and "..", so the path must exist; an empty string means it could not be
// resolved.
std::string HostRealPath(const std::string& path) {
  // Into a buffer of ours: the C library then allocates nothing for a path
  // of usual length.
  char real[PATH_MAX];
  if (!realpath(path.c_str(), real)) {
    CheckMemory();
    return std::string();
  }
  return std::string(real);
}

std::string HostAbsolute(const std::string& base, const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return base + "/" + path;
}

std::string HostJoin(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() != '/') return dir + "/" + name;
  return dir + name;
}

// Compares text only, so both paths should already be real ones. The separator check keeps
// "/srv/cd" from counting as inside "/srv/c". The root "/" is handled apart because it already
// ends in the separator.
bool HostInside(const std::string& root, const std::string& path) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// The path must lie inside root, as HostInside tells, since root's length is cut off unchecked.
// Empty parts are skipped: root "/srv/c" and path "/srv/c/APP//DATA" give APP and DATA, and the
// root itself gives no names.
std::vector<std::string> HostNamesBelow(const std::string& root, const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path.substr(root == "/" ? 1 : root.size())) {
    if (c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Follows a last link and describes its target, so link is never set here; HostLookHere describes
// the link itself.
HostEntry HostLook(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    CheckMemory();
    return HostEntry();
  }
  return EntryOf(st, path);
}

HostEntry HostLookHere(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    CheckMemory();
    return HostEntry();
  }
  return EntryOf(st, path);
}

namespace {

// A folder held only to look names up in: no read permission needed where
// the host can do without.
#ifdef O_PATH
const int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

int FolderFd(HostFolder dir) { return static_cast<int>(dir); }

}  // namespace

HostFolder HostOpenFolder(const std::string& path) {
  int fd = open(path.c_str(), kFolderFlags);
  if (fd < 0) CheckMemory();
  return fd < 0 ? kNoFolder : fd;
}

// Unlike HostOpenFolder, refuses a name that is itself a link, so a walk made one name at a time
// does not leave its folder through one unnoticed.
HostFolder HostOpenFolderAt(HostFolder dir, const std::string& name) {
  if (dir == kNoFolder) return kNoFolder;
  int fd = openat(FolderFd(dir), name.c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd < 0) CheckMemory();
  return fd < 0 ? kNoFolder : fd;
}

void HostCloseFolder(HostFolder dir) {
  if (dir != kNoFolder) close(FolderFd(dir));
}

HostEntry HostLookAt(HostFolder dir, const std::string& name) {
  struct stat st;
  if (dir == kNoFolder) return HostEntry();
  // An empty name means the open folder itself; this is how the cache of folder names gets its
  // identity and change mark.
  int r = name.empty() ? fstat(FolderFd(dir), &st)
                       : fstatat(FolderFd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
  if (r != 0) CheckMemory();
  return r == 0 ? KindOf(st) : HostEntry();
}

bool HostListFolderAt(HostFolder dir, std::vector<std::string>& names) {
  if (dir == kNoFolder) return false;
  // The handle may have been opened with O_PATH, which cannot be read from, so the folder is
  // opened again for reading. The new descriptor also has its own position, so each listing starts
  // at the beginning.
  int fd = openat(FolderFd(dir), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    CheckMemory();
    return false;
  }
  DIR* d = fdopendir(fd);
  if (!d) {
    // close may overwrite errno, and CheckMemory needs the error from fdopendir. Once fdopendir
    // succeeds, the stream owns the descriptor and closedir closes both.
    int err = errno;
    close(fd);
    errno = err;
    CheckMemory();
    return false;
  }
  try {
    while (struct dirent* e = readdir(d)) names.push_back(e->d_name);
  } catch (...) {
    // Adding a name can run out of memory; the stream is closed before the exception goes on.
    closedir(d);
    throw;
  }
  closedir(d);
  return true;
}

int HostMakeFolderAt(HostFolder dir, const std::string& name) {
  if (dir == kNoFolder) return kHostFailed;
  if (mkdirat(FolderFd(dir), name.c_str(), 0777) == 0) return kHostMade;
  CheckMemory();
  // An entry that is already there is told apart from a failure, but it need not be a folder: a
  // file of that name gives EEXIST too.
  return errno == EEXIST ? kHostExists : kHostFailed;
}

int HostMakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return kHostMade;
  CheckMemory();
  return errno == EEXIST ? kHostExists : kHostFailed;
}

bool HostRenameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors mean the kernel or the file system lacks the flag, and only then is the
  // fallback tried. An existing target ends here with false.
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  struct stat st;
  // lstat, so that a link whose target is gone still counts as an existing name.
  if (lstat(to.c_str(), &st) == 0) return false;
  return rename(from.c_str(), to.c_str()) == 0;
}

bool HostRenameReplace(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

bool HostRemove(const std::string& path) { return unlink(path.c_str()) == 0; }

bool HostHardLink(const std::string& existing, const std::string& link_path) {
  return link(existing.c_str(), link_path.c_str()) == 0;
}

bool HostSyncFolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // "b" gives ".", "/b" gives "/", and "/a/b" gives "/a".
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int r;
  do {
    // Syncing a file does not by itself save its name in the folder; that takes a sync of the
    // folder. A signal can interrupt the call, so it is repeated.
    r = fsync(fd);
  } while (r != 0 && errno == EINTR);
  close(fd);
  return r == 0;
}

bool HostSameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  // An inode number is unique only within its device, so both must match. Links are followed, and
  // hard links to one file count as the same.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool HostFreeBytes(const std::string& path, unsigned long long& bytes) {
  struct statvfs vfs;
  if (statvfs(path.c_str(), &vfs) != 0) return false;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Both are widened
  // before multiplying so that a large disk does not overflow a narrower type. On failure bytes is
  // left unchanged.
  bytes =
      static_cast<unsigned long long>(vfs.f_bavail) * static_cast<unsigned long long>(vfs.f_frsize);
  return true;
}
