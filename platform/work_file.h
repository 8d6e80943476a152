// A file rewritten through a work file, as the merge does: the file being
// rewritten is taken for one program at a time, and the work file is made
// new, never written through an entry left at its name, and removed on
// every way out until it has its final name.
#ifndef KIT_PLATFORM_WORK_FILE_H
#define KIT_PLATFORM_WORK_FILE_H

#include <string>

#include "platform/files.h"

// Takes `file` for this program alone among those that ask the same of it
// (an advisory lock that ends when the file is closed). False when another
// holds it now; a host that cannot lock the file gives it at once.
bool TryLockFile(PlatformFile* file);
// Waits `milliseconds`: between tries.
void Pause(int milliseconds);
// True when the host replaces a file that is open, so that a lock on it may
// be held until it is replaced; false on Windows.
bool ReplacesOpenFiles();
// True when the work file `path` is open in some program, where the host
// can tell (Windows): it belongs to a merge that is still going on, where a
// work file nothing has open was left by one that was ended.
bool WorkFileInUse(const std::string& path);
// True while `path` still names the file that `file` has open.
bool StillNamed(PlatformFile* file, const std::string& path);

// Makes the work file `path`, open as "w": an entry left at that name (a
// file or a link) is removed first, never written through, and a folder
// there is left and fails it. Null when it cannot be made.
PlatformFile* CreateWorkFile(const std::string& path);
// Removes the work file (closed or not), allocating nothing: the memory
// stop path and the signal handlers take this way too.
void RemoveWorkFile();
// The work file has its final name: no way out removes it any more.
void ReleaseWorkFile();

#endif
