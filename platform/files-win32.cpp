// Open files on Windows: file handles opened with full sharing, so that the
// durable replacement can rename a file that is still open elsewhere. The
// kernel copy and early writeback are declined.
#include <windows.h>

#include <algorithm>

#include "platform/host.h"
#include "platform/out_of_memory.h"
#include "platform/wide-win32.h"

namespace {

HANDLE H(HostHandle h) { return reinterpret_cast<HANDLE>(h); }

// Moving by zero bytes from the current place changes nothing and yields the handle's position in
// `now`.
bool Position(HANDLE h, long long& at) {
  LARGE_INTEGER zero, now;
  zero.QuadPart = 0;
  if (!SetFilePointerEx(h, zero, &now, FILE_CURRENT)) return false;
  at = now.QuadPart;
  return true;
}

bool MoveTo(HANDLE h, long long position) {
  LARGE_INTEGER to;
  to.QuadPart = position;
  return SetFilePointerEx(h, to, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

HostHandle HostOpen(const std::string& path, bool read, bool write, bool create) {
  DWORD access = (read ? GENERIC_READ : 0) | (write ? GENERIC_WRITE : 0);
  HANDLE h = CreateFileW(Wide(path).c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    // A shortage of memory is thrown, so a caller doesn't take it for a file that cannot be
    // opened.
    if (e == ERROR_NOT_ENOUGH_MEMORY || e == ERROR_OUTOFMEMORY) ThrowOutOfMemory();
    return kNoHandle;
  }
  return reinterpret_cast<HostHandle>(h);
}

long HostRead(HostHandle h, char* data, std::size_t size) {
  // ReadFile counts in 32 bits, and the result must fit a `long`, which has 32 bits on Windows. A
  // request for 3 GiB therefore gets at most 1 GiB, so a short read alone does not mean the end of
  // the file.
  DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(H(h), data, want, &got, nullptr)) {
    // The writing end of a pipe was closed: that is the end of the data, not an error.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return static_cast<long>(got);
}

long HostReadAt(HostHandle h, char* data, std::size_t size, long long position) {
  // A read at an offset moves a synchronous handle: put it back.
  long long at;
  if (!Position(H(h), at) || !MoveTo(H(h), position)) return -1;
  long n = HostRead(h, data, size);
  // If the old position cannot be restored, even a good read counts as failed, because the next
  // HostRead or HostWrite would work at the wrong place.
  if (!MoveTo(H(h), at)) return -1;
  return n;
}

std::size_t HostWrite(HostHandle h, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    std::size_t left = size - done;
    // For example, 2.5 GiB goes out as two chunks of 1 GiB and one of 0.5 GiB.
    DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD n = 0;
    // A write that succeeds with zero bytes also ends the loop, which would otherwise spin
    // forever. The caller sees the failure as a count below `size`.
    if (!WriteFile(H(h), data + done, chunk, &n, nullptr) || n == 0) break;
    done += n;
  }
  return done;
}

long long HostSeek(HostHandle h, long long position) {
  LARGE_INTEGER to, now;
  to.QuadPart = position;
  if (!SetFilePointerEx(H(h), to, &now, FILE_BEGIN)) return -1;
  return now.QuadPart;
}

bool HostTruncate(HostHandle h, long long size) {
  long long at;
  // SetEndOfFile cuts at the handle's position, so the position has to move to `size` first and
  // back afterwards.
  if (!Position(H(h), at) || !MoveTo(H(h), size)) return false;
  bool ok = SetEndOfFile(H(h)) != 0;
  // MoveTo stands first in the test so that the position is put back even when the cut failed.
  return MoveTo(H(h), at) && ok;
}

bool HostSync(HostHandle h) { return FlushFileBuffers(H(h)) != 0; }

bool HostClose(HostHandle h) { return CloseHandle(H(h)) != 0; }

long long HostFileSize(HostHandle h) {
  if (GetFileType(H(h)) != FILE_TYPE_DISK) return -1;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(H(h), &size)) return -1;
  return size.QuadPart;
}

// Windows starts no early writeback on request; the final flush writes all.
void HostStartWriteBack(HostHandle, long long, long long) {}

// The -1 makes CopyBytes fall back to its loop of HostReadAt and HostWrite.
long HostCopyRange(HostHandle, long long*, HostHandle, std::size_t) { return -1; }

bool HostReserve(HostHandle, long long) { return false; }

HostHandle HostCreateNew(const std::string& path) {
  // CREATE_NEW fails on any existing entry, a link included.
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kNoHandle;
  return reinterpret_cast<HostHandle>(h);
}

int HostLock(HostHandle h) {
  // One byte far past any data: it keeps out those who ask for the same
  // lock and no reader of the file.
  OVERLAPPED at = {};
  at.Offset = 0;
  at.OffsetHigh = 0x7FFFFFF0;
  if (LockFileEx(H(h), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    return 1;
  }
  DWORD e = GetLastError();
  // 0 means that another handle holds the lock, -1 that locking itself failed.
  return e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING ? 0 : -1;
}

bool HostStillNames(HostHandle h, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION open_one, named;
  if (!GetFileInformationByHandle(H(h), &open_one)) return true;  // cannot tell
  // Access 0 asks for the file's attributes only, so the open does not clash with handles that
  // share nothing.
  HANDLE n = CreateFileW(Wide(path).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (n == INVALID_HANDLE_VALUE) return false;
  BOOL ok = GetFileInformationByHandle(n, &named);
  CloseHandle(n);
  if (!ok) return true;
  // Volume and index together identify a file; `h` is still open, so its index cannot have passed
  // to a new file.
  return open_one.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
         open_one.nFileIndexHigh == named.nFileIndexHigh &&
         open_one.nFileIndexLow == named.nFileIndexLow;
}

void HostSleep(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

bool HostReplacesOpenFiles() { return false; }

bool HostInUse(const std::string& path) {
  // Asking to share nothing fails while any handle is open.
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  // Any other failure, such as a missing file, counts as not in use.
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

namespace {

wchar_t g_work_path[32768];
volatile LONG g_work_noted = 0;

}  // namespace

void HostNoteWorkFile(const std::string& path) {
  // Cleared before the path changes, so HostRemoveWorkFile never acts on a half-written one.
  g_work_noted = 0;
  std::wstring w = Wide(path);
  // `>=` keeps room for the terminator: at most 32767 characters fit. A longer path leaves nothing
  // noted.
  if (w.size() >= sizeof g_work_path / sizeof g_work_path[0]) return;
  std::copy(w.begin(), w.end(), g_work_path);
  g_work_path[w.size()] = L'\0';
  g_work_noted = 1;
}

void HostRemoveWorkFile() {
  if (!g_work_noted) return;
  // Cleared first, so a second call deletes nothing.
  g_work_noted = 0;
  DeleteFileW(g_work_path);
}

void HostForgetWorkFile() { g_work_noted = 0; }
