// DOS drives, directories and names: the drive map, the current drive, free
// space, and every operation that takes a DOS path. A DOS path resolves on
// its drive, name by name, never outside the drive's host folder.
#ifndef KIT_PLATFORM_DRIVES_H
#define KIT_PLATFORM_DRIVES_H

#include <cstdint>
#include <string>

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

// Folders read earlier are read again: other programs (a command line) may
// have changed them.
void ForgetFolders();

// A host path in DOS form when it lies on a mapped drive, else unchanged.
std::string DosFormOf(const std::string& host);

// Free space of drive number `drive` (1 = A): available clusters, sectors
// per cluster, bytes per sector. False for a drive that does not exist.
bool DiskFree(int drive, uint16_t& clusters, uint16_t& sectors_per_cluster,
              uint16_t& bytes_per_sector);

// What making one directory did: made, denied (what an existing entry
// gives), or failed otherwise.
enum class MkdirResult { kMade, kDenied, kFailed };
// Creates one directory, the last level of `path`.
MkdirResult MakeFolder(const std::string& path);

// What CanAccess asks (the DOS modes 0 and 6): that the entry exists, or
// that it exists and may be read and written.
enum class Access { kExists, kReadWrite };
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
