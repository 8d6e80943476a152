// Open files on POSIX hosts: descriptors, with the kernel's copy and early
// writeback as fast paths.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host.h"

HostHandle HostOpen(const std::string& path, bool read, bool write, bool create) {
  int flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  if (create) flags |= O_CREAT | O_TRUNC;
  // O_NONBLOCK: a pipe put in the file's place must not hold the open up;
  // it changes nothing for a plain file.
  int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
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
