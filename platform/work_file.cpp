/*
 * Carries out the work file steps by turning DOS paths into host paths and handing them to the
 * host calls. A path that does not resolve gives false or null before the host is asked.
 * CreateWorkFile notes the new file with the host, and the note stands until RemoveWorkFile or
 * ReleaseWorkFile is called.
 */
#include "platform/work_file.h"

#include "platform/drives.h"
#include "platform/file_buffer.h"
#include "platform/host.h"

bool TryLockFile(PlatformFile* file) { return file && HostLock(file->handle) != 0; }

void Pause(int milliseconds) { HostSleep(milliseconds); }

bool ReplacesOpenFiles() { return HostReplacesOpenFiles(); }

bool WorkFileInUse(const std::string& path) {
  std::string host;
  return ResolvePath(path, host) && HostInUse(host);
}

bool StillNamed(PlatformFile* file, const std::string& path) {
  std::string host;
  if (!file || !ResolvePath(path, host)) return false;
  return HostStillNames(file->handle, host);
}

PlatformFile* CreateWorkFile(const std::string& path) {
  std::string host;
  if (!ResolvePath(path, host)) return nullptr;
  HostEntry e = HostLookHere(host);
  // A link to a folder passes this test, and only the link itself is then removed.
  if (e.exists && e.directory && !e.link) return nullptr;
  ForgetFolders();
  // Whatever is left there is no one's: the work file is made only while
  // its file is locked.
  if (e.exists && !HostRemove(host)) return nullptr;
  PlatformFile* f = new PlatformFile;
  // Noted before it is made, so that no moment exists in which the file is there but unknown to
  // the ways out. If making it fails, the note is taken back.
  HostNoteWorkFile(host);
  f->handle = HostCreateNew(host);
  if (f->handle == kNoHandle) {
    HostForgetWorkFile();
    delete f;
    return nullptr;
  }
  return f;
}

void RemoveWorkFile() { HostRemoveWorkFile(); }

void ReleaseWorkFile() { HostForgetWorkFile(); }
