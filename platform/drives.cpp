// DOS drives on a host: DOS_DRIVES maps letters to host folders ("A=/media/
// disk1;C=/srv/dosc"); without it C: is the working directory. The
// operations that take DOS paths; the walk of a path is path_walk.cpp's.
#include "platform/drives.h"

#include <cstdlib>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/dos_names.h"
#include "platform/drive_map.h"
#include "platform/host.h"

namespace {

// Indexed by upper-case letter minus 'A', so C: is slot 2. StartDrives fills it; on a host with
// its own drive letters every slot stays unmapped, so CurrentDrive, DosFormOf and DiskFree ask
// HostHasDriveLetters before they read it.
Drive g_drives[26];
std::vector<char> g_drive_order;  // letters in the order they were listed
char g_current = 'C';

// Cuts `all` at semicolons and takes relative directories from `cwd`. When an entry is refused,
// those before it are already in g_drives; the next StartDrives clears them.
bool ParseDrives(const std::string& all, const std::string& cwd, std::string& error) {
  std::size_t start = 0;
  // `start` may equal the size: after a trailing ';' one last empty entry is read and skipped.
  while (start <= all.size()) {
    std::size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string entry = all.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    if (entry.size() < 3 || !IsLetter(entry[0]) || entry[1] != '=') {
      error = "DOS_DRIVES: cannot read the entry '" + entry + "' (expected LETTER=DIRECTORY)";
      return false;
    }
    char letter = UpperChar(entry[0]);
    std::string real = HostRealPath(HostAbsolute(cwd, entry.substr(2)));
    if (real.empty() || !HostLook(real).directory) {
      error = "DOS_DRIVES: the entry '" + entry + "' names no directory";
      return false;
    }
    // The letter is upper-case by now, so "c=" after "C=" reaches the same slot and is refused.
    Drive& d = g_drives[letter - 'A'];
    if (d.mapped) {
      error = "DOS_DRIVES: the entry '" + entry + "' maps drive " + std::string(1, letter) +
              ": a second time";
      return false;
    }
    d.mapped = true;
    d.root = real;
    g_drive_order.push_back(letter);
    if (start > all.size()) break;
  }
  return true;
}

// The mapped drive whose folder holds `host`, the deepest one if several
// do; 0 for none.
char DriveHolding(const std::string& host) {
  char best_letter = 0;
  std::size_t best = 0;
  for (char letter : g_drive_order) {
    const Drive& d = g_drives[letter - 'A'];
    // Roots that hold the same path are prefixes of one another, so the longer one is the deeper.
    // With equal roots the strict comparison keeps the letter listed first.
    if (HostInside(d.root, host) && (!best_letter || d.root.size() > best)) {
      best_letter = letter;
      best = d.root.size();
    }
  }
  return best_letter;
}

}  // namespace

// `letter` must be 'A' to 'Z': it becomes the index unchecked. The reference is to the live slot,
// which the next StartDrives resets.
const Drive& DriveOf(char letter) { return g_drives[letter - 'A']; }

char CurrentLetter() { return g_current; }

// Starts from an empty table, so it can be called again with another mapping. g_current changes
// only once the mapping has been accepted.
bool StartDrives(std::string& error) {
  for (Drive& d : g_drives) d = Drive();
  g_drive_order.clear();
  if (HostHasDriveLetters()) return true;  // the system's own drives
  std::string cwd = HostWorkingDirectory();
  if (cwd.empty()) {
    error = "cannot read the working directory";
    return false;
  }
  const char* mapping = std::getenv("DOS_DRIVES");
  // A variable that is set but empty counts as not set.
  if (mapping && *mapping) {
    if (!ParseDrives(mapping, cwd, error)) return false;
    // A mapping such as ";" parses without error yet lists nothing; front() below needs at least
    // one letter.
    if (g_drive_order.empty()) {
      error = "DOS_DRIVES maps no drive";
      return false;
    }
  } else {
    Drive& c = g_drives['C' - 'A'];
    c.mapped = true;
    c.root = HostRealPath(cwd);
    g_drive_order.push_back('C');
  }
  // The current drive holds the working directory; else it is the first
  // listed, at its root.
  std::string real_cwd = HostRealPath(cwd);
  // The roots are real paths, so the working directory must be one too, or the comparison by text
  // would miss it.
  char holding = DriveHolding(real_cwd);
  g_current = holding ? holding : g_drive_order.front();
  if (holding) {
    Drive& d = g_drives[g_current - 'A'];
    // Only this drive gets a starting directory; the others begin at their root. With the root
    // /srv/dosc, /srv/dosc/work/deeper gives "work" and "deeper".
    d.cwd = HostNamesBelow(d.root, real_cwd);
  }
  return true;
}

std::string DescribeDrives() {
  std::string out;
  if (HostHasDriveLetters()) {
    for (char letter : HostSystemDrives())
      out += (out.empty() ? "" : ";") + std::string(1, letter) + ":";
    return (out.empty() ? std::string("none") : out) + " (the system's own)";
  }
  for (char letter : g_drive_order) {
    if (!out.empty()) out += ';';
    out += letter;
    out += '=';
    out += g_drives[letter - 'A'].root;
  }
  return out;
}

char CurrentDrive() {
  if (HostHasDriveLetters()) {
    // The drive of the working directory; C: for one without a letter.
    std::string cwd = HostWorkingDirectory();
    return cwd.size() >= 2 && cwd[1] == ':' && IsLetter(cwd[0]) ? UpperChar(cwd[0]) : 'C';
  }
  return g_current;
}

void ForgetFolders() { ForgetFolderNames(); }

// With C: at /srv/dosc, /srv/dosc/work/x.txt becomes C:\work\x.txt; the drive's folder itself
// becomes "C:" without a backslash.
std::string DosFormOf(const std::string& host) {
  if (HostHasDriveLetters()) return host;
  char letter = DriveHolding(host);
  if (!letter) return host;
  std::string out(1, letter);
  out += ":";
  for (const std::string& part : HostNamesBelow(g_drives[letter - 'A'].root, host)) {
    out += "\\" + DosNameOf(part);
  }
  return out;
}

bool DiskFree(int drive, uint16_t& clusters, uint16_t& sectors_per_cluster,
              uint16_t& bytes_per_sector) {
  if (drive < 1 || drive > 26) return false;
  std::string root = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
  if (!HostHasDriveLetters()) {
    if (!g_drives[drive - 1].mapped) return false;
    root = g_drives[drive - 1].root;
  }
  unsigned long long avail = 0;
  if (!HostFreeBytes(root, avail)) return false;
  // The figures of a 16-bit DOS: 512-byte sectors, the smallest power-of-two
  // cluster that keeps the count within 65535, and no more than that holds.
  const unsigned long long kCap = 65535ULL * 64 * 512;
  // The cap also bounds the loop below: at 64 sectors per cluster it gives exactly 65535 clusters,
  // so `spc` never passes 64.
  if (avail > kCap) avail = kCap;
  // For 100,000,000 bytes free, 1 sector gives 195312 clusters, 2 give 97656 and 4 give 48828,
  // which fits; the remainder is dropped.
  unsigned long long spc = 1;
  while (avail / (spc * 512) > 65535) spc *= 2;
  clusters = static_cast<uint16_t>(avail / (spc * 512));
  sectors_per_cluster = static_cast<uint16_t>(spc);
  bytes_per_sector = 512;
  return true;
}

bool CanAccess(const std::string& path, Access mode) {
  std::string host;
  if (!ResolvePath(path, host)) return false;
  // Links are followed, so the answer is about the file a link leads to.
  HostEntry e = HostLook(host);
  if (!e.exists) return false;
  switch (mode) {
    case Access::kExists: return true;
    case Access::kWritable: return !e.read_only;
    case Access::kReadWrite: return !e.read_only && e.readable;
  }
  return false;
}

bool IsDirectory(const std::string& path) {
  std::string host;
  return ResolvePath(path, host) && HostLook(host).directory;
}

bool RenameFile(const std::string& from, const std::string& to) {
  std::string a, b;
  if (!ResolvePath(from, a) || !ResolvePath(to, b)) return false;
  // Looks at the entry itself, since a link is renamed and not its target.
  if (!HostLookHere(a).exists) return false;
  // Folder names kept from earlier lookups would be out of date after the rename. They are dropped
  // even if it then fails, which costs only another read.
  ForgetFolders();
  return HostRenameNoReplace(a, b);
}

bool RemoveFile(const std::string& path) {
  std::string host;
  if (!ResolvePath(path, host)) return false;
  HostEntry e = HostLookHere(host);
  if (!e.exists || e.directory) return false;
  // The read-only state does not hold back a link, because removing it leaves its target alone.
  if (!e.link && e.read_only) return false;
  ForgetFolders();
  return HostRemove(host);
}

bool LinkFile(const std::string& existing, const std::string& link) {
  std::string a, b;
  // Neither name is looked at first; a missing `existing` or a taken `link` is left for the host
  // call to refuse.
  if (!ResolvePath(existing, a) || !ResolvePath(link, b)) return false;
  ForgetFolders();
  return HostHardLink(a, b);
}

bool RenameOver(const std::string& from, const std::string& to) {
  std::string a, b;
  if (!ResolvePath(from, a) || !ResolvePath(to, b)) return false;
  HostEntry e = HostLookHere(a);
  // Unlike RenameFile, this refuses a directory as the source.
  if (!e.exists || e.directory) return false;
  ForgetFolders();
  return HostRenameReplace(a, b);
}

bool SyncFolder(const std::string& path) {
  std::string host;
  // The path has to resolve but need not exist, so the folder of a file just deleted can be
  // synced.
  if (!ResolvePath(path, host)) return false;
  return HostSyncFolderOf(host);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::string ha, hb;
  if (!ResolvePath(a, ha) || !ResolvePath(b, hb)) return false;
  // The host compares the files, not the path texts, so two hard links to one file count as the
  // same.
  return HostSameFile(ha, hb);
}
