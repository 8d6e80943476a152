// DOS drives, directories and names: the drive map, the current drive, free
// space, and every operation that takes a DOS path. A DOS path resolves on
// its drive, name by name, never outside the drive's host folder.
#ifndef KIT_PLATFORM_DRIVES_H
#define KIT_PLATFORM_DRIVES_H

#include <cstdint>
#include <string>
#include <vector>

// Reads DOS_DRIVES and finds the current drive. False with a one-line
// message in `error` when the mapping cannot be used.
bool StartDrives(std::string& error);

// The drives as mapped, for people to read: "A=/media/disk1;C=/srv/dosc",
// in the order they were listed; on a host with drive letters, the
// system's own ("C:;D:;Z: (the system's own)").
std::string DescribeDrives();

// The current drive: an upper-case letter A to Z.
char CurrentDrive();

// A DOS path as the host path on its drive. False when the drive is not
// mapped or the path would lead outside the drive's folder.
bool ResolvePath(const std::string& path, std::string& host);

// What making one directory did: made, denied (what an existing entry
// gives), or failed otherwise.
enum class MkdirResult { kMade, kDenied, kFailed };

// A DOS path walked a piece at a time, so that MD makes a tree level by
// level, each level from the one before: no name is looked up twice, and a
// deep tree costs what its names cost. What the walk holds is its own.
struct PathWalk {
  std::string text;  // the DOS text walked so far
  // Where the walk has got to (drives.cpp's):
  bool started = false, failed = false;
  char drive = 0;
  std::vector<std::string> parts;      // host names below the drive's folder
  std::string host;                    // the drive's folder and `parts`
  std::vector<std::size_t> host_ends;  // `host`'s length before each part
  std::size_t existing = 0;            // parts [0, existing) exist on the disk
  bool matching = true;                // no name of `parts` is missing
  std::intptr_t folder = -1;           // the folder of parts [0, held), held open
  std::size_t held = 0;
  std::string real;                        // the real host path of parts [0, existing)
  std::vector<std::size_t> real_ends;      // `real`'s length before each existing part
  std::vector<char> linked;                // each existing part was reached by a link
  std::vector<std::string> before_links;   // `real` before each such link
  std::size_t broken = std::string::npos;  // the first existing part of no known real path
  std::string name;                        // the name after the last separator
  PathWalk() = default;
  PathWalk(const PathWalk&) = delete;
  PathWalk& operator=(const PathWalk&) = delete;
  ~PathWalk();
};

// Walks on through `more` DOS text.
void WalkOn(PathWalk& walk, const std::string& more);
// MakeFolder of the text walked so far. The name being walked ends
// here: text walked on afterwards starts a new one.
MkdirResult MakeWalkedFolder(PathWalk& walk);

// Folders read earlier are read again: other programs (a command line) may
// have changed them.
void ForgetFolders();

// A host path in DOS form when it lies on a mapped drive, else unchanged.
std::string DosFormOf(const std::string& host);

// Free space of drive number `drive` (1 = A): available clusters, sectors
// per cluster, bytes per sector. False for a drive that does not exist.
bool DiskFree(int drive, uint16_t& clusters, uint16_t& sectors_per_cluster,
              uint16_t& bytes_per_sector);

// Creates one directory, the last level of `path`.
MkdirResult MakeFolder(const std::string& path);

// What CanAccess asks (the DOS modes 0, 2 and 6): that the entry exists,
// that it exists and may be written, or that it exists and may be read and
// written.
enum class Access { kExists, kWritable, kReadWrite };
bool CanAccess(const std::string& path, Access mode);
// Does `path` name a directory (links followed)?
bool IsDirectory(const std::string& path);
// Never replaces: fails when `to` exists.
bool RenameFile(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);

// --- For a durable replacement ------------------------------------------------

// Gives the existing file `existing` the second name `link` (a hard link).
// Never replaces: fails when `link` exists, or when the host cannot link.
bool LinkFile(const std::string& existing, const std::string& link);
// Renames `from` to `to` in one step, replacing `to` when it exists, so that
// `to` names the old file or the new one at every moment. An existing `to`
// keeps its host name (its case as the host holds it).
bool RenameOver(const std::string& from, const std::string& to);
// Forces the entries of the folder that holds `path` (creations, renames,
// deletions) to the disk.
bool SyncFolder(const std::string& path);
// True when both paths name one and the same existing file.
bool SameFile(const std::string& a, const std::string& b);

#endif
