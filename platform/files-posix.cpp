// Open files on POSIX hosts: descriptors, with the kernel's copy and early
// writeback as fast paths.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "platform/host.h"
#include "platform/out_of_memory.h"

HostHandle HostOpen(const std::string& path, bool read, bool write, bool create) {
  int flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  if (create) flags |= O_CREAT | O_TRUNC;
  // O_NONBLOCK: a pipe put in the file's place must not hold the open up;
  // it changes nothing for a plain file.
  int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0 && errno == ENOMEM) ThrowOutOfMemory();
  return fd < 0 ? kNoHandle : fd;
}

long HostRead(HostHandle h, char* data, std::size_t size) {
  for (;;) {
    ssize_t n = read(static_cast<int>(h), data, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

long HostReadAt(HostHandle h, char* data, std::size_t size, long long position) {
  for (;;) {
    ssize_t n = pread(static_cast<int>(h), data, size, static_cast<off_t>(position));
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

std::size_t HostWrite(HostHandle h, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = write(static_cast<int>(h), data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

long long HostSeek(HostHandle h, long long position) {
  return lseek(static_cast<int>(h), static_cast<off_t>(position), SEEK_SET);
}

bool HostTruncate(HostHandle h, long long size) {
  return ftruncate(static_cast<int>(h), static_cast<off_t>(size)) == 0;
}

bool HostSync(HostHandle h) {
  int r;
  do {
    r = fsync(static_cast<int>(h));
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

bool HostClose(HostHandle h) { return close(static_cast<int>(h)) == 0; }

long long HostFileSize(HostHandle h) {
  struct stat st;
  if (fstat(static_cast<int>(h), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

void HostStartWriteBack(HostHandle h, long long position, long long size) {
  // Only a hint: when it fails, the final fsync does all the work.
  sync_file_range(static_cast<int>(h), static_cast<off_t>(position), static_cast<off_t>(size),
                  SYNC_FILE_RANGE_WRITE);
}

long HostCopyRange(HostHandle from, long long* position, HostHandle to, std::size_t count) {
  off_t in = static_cast<off_t>(*position);
  for (;;) {
    ssize_t n =
        copy_file_range(static_cast<int>(from), &in, static_cast<int>(to), nullptr, count, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    *position = in;
    return static_cast<long>(n);
  }
}

bool HostReserve(HostHandle h, long long size) {
#ifdef __linux__
  // Not posix_fallocate: where the file system has no such call, it writes
  // the whole size in zeros.
  int r;
  do {
    r = fallocate(static_cast<int>(h), 0, 0, static_cast<off_t>(size));
  } while (r != 0 && errno == EINTR);
  if (r == 0) return true;
  // A part may have been taken before the disk was full: it is given back.
  while (ftruncate(static_cast<int>(h), 0) != 0 && errno == EINTR) {
  }
#else
  (void)h;
  (void)size;
#endif
  return false;
}

HostHandle HostCreateNew(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 && errno == ENOMEM) ThrowOutOfMemory();
  return fd < 0 ? kNoHandle : fd;
}

int HostLock(HostHandle h) {
  for (;;) {
    if (flock(static_cast<int>(h), LOCK_EX | LOCK_NB) == 0) return 1;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? 0 : -1;
  }
}

bool HostStillNames(HostHandle h, const std::string& path) {
  struct stat open_one, named;
  if (fstat(static_cast<int>(h), &open_one) != 0) return true;  // cannot tell
  if (stat(path.c_str(), &named) != 0) return false;
  return open_one.st_dev == named.st_dev && open_one.st_ino == named.st_ino;
}

bool HostReplacesOpenFiles() { return true; }

bool HostInUse(const std::string&) { return false; }

void HostSleep(int milliseconds) {
  struct timespec t = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

namespace {

// Read by signal handlers: the path is whole before `g_work_noted` says so.
char g_work_path[4096];
volatile sig_atomic_t g_work_noted = 0;

}  // namespace

void HostNoteWorkFile(const std::string& path) {
  g_work_noted = 0;
  // A longer path is not noted: the way out then leaves that work file.
  if (path.size() >= sizeof g_work_path) return;
  std::memcpy(g_work_path, path.c_str(), path.size() + 1);
  g_work_noted = 1;
}

void HostRemoveWorkFile() {
  if (!g_work_noted) return;
  g_work_noted = 0;
  int saved = errno;
  unlink(g_work_path);
  errno = saved;
}

void HostForgetWorkFile() { g_work_noted = 0; }
