// One DOS name against a host folder: the exact names are tried first, one
// look each; only then is the folder read, and what it held is kept, so
// that many names looked up in one folder (a tree of MD lines) cost one
// read, not one each.
#include "platform/dos_names.h"

#include <unordered_map>
#include <vector>

#include "platform/cp437.h"
#include "platform/drives.h"
#include "platform/host.h"

namespace {

// The form two names are compared in: code page 437 in upper case, with
// its letter pairs, as Windows compares them.
std::string Folded(const std::string& name) { return Cp437UpperText(name); }

// The DOS text of a host name, or its bytes when it is not UTF-8 of code
// page 437 characters.
std::string DosText(const std::string& host_name) {
  std::string dos;
  if (Utf8ToCp437(host_name, dos)) return dos;
  return host_name;
}

// The last folder read: its names by folded DOS text (the first entry of
// each), and the folder's identity and change mark at the time. It is
// trusted while the folder's mark stays, and while nothing was handed out
// as a new name that someone other than MakeDirectory may since have made.
struct FolderNames {
  std::string dir;
  unsigned long long identity = 0;
  long long changed = 0;
  bool trusted = false;
  std::unordered_map<std::string, std::string> names;
};

FolderNames g_folder;

bool ReadFolder(HostFolder handle, const std::string& dir) {
  g_folder.trusted = false;
  g_folder.names.clear();
  HostEntry before = HostLookAt(handle, "");
  std::vector<std::string> entries;
  if (!HostListFolderAt(handle, entries)) return false;
  for (const std::string& entry : entries) {
    if (entry == "." || entry == "..") continue;
    g_folder.names.emplace(Folded(DosText(entry)), entry);  // the first one stays
  }
  g_folder.dir = dir;
  g_folder.identity = before.identity;
  g_folder.changed = before.changed;
  // A host that cannot tell when a folder changed has it read every time.
  g_folder.trusted = before.identity != 0 || before.changed != 0;
  return true;
}

bool StillGood(HostFolder handle, const std::string& dir) {
  if (!g_folder.trusted || g_folder.dir != dir) return false;
  HostEntry now = HostLookAt(handle, "");
  return now.exists && now.identity == g_folder.identity && now.changed == g_folder.changed;
}

}  // namespace

std::string TrimDosName(const std::string& name) {
  std::size_t end = name.find_last_not_of(' ');
  std::string kept = end == std::string::npos ? std::string() : name.substr(0, end + 1);
  if (kept == "." || kept == "..") return kept;
  end = kept.find_last_not_of(" .");
  return end == std::string::npos ? std::string() : kept.substr(0, end + 1);
}

std::string HostNameFor(const std::string& name) { return Cp437ToUtf8(name); }

std::string DosNameOf(const std::string& host_name) { return DosText(host_name); }

bool FindEntry(HostFolder handle, const std::string& dir, const std::string& name,
               std::string& host_name, HostEntry& entry) {
  const std::string made = HostNameFor(name);
  entry = HostLookAt(handle, made);
  if (entry.exists) {
    host_name = made;
    return true;
  }
  // A host name that is not UTF-8 still matches by its bytes.
  if (made != name) {
    entry = HostLookAt(handle, name);
    if (entry.exists) {
      host_name = name;
      return true;
    }
  }
  if (!StillGood(handle, dir) && !ReadFolder(handle, dir)) return false;
  auto it = g_folder.names.find(Folded(name));
  if (it == g_folder.names.end()) {
    // The caller may make it: until MakeDirectory says it did, the names
    // read are not trusted.
    g_folder.trusted = false;
    return false;
  }
  // Kept names may have gone since (the folder's mark moves in coarse
  // steps): a name found is looked at once more.
  entry = HostLookAt(handle, it->second);
  if (!entry.exists) {
    if (!ReadFolder(handle, dir)) return false;
    it = g_folder.names.find(Folded(name));
    if (it == g_folder.names.end()) {
      g_folder.trusted = false;
      return false;
    }
    entry = HostLookAt(handle, it->second);
  }
  host_name = it->second;
  return true;
}

void NoteEntryMade(HostFolder handle, const std::string& dir, const std::string& host_name) {
  if (g_folder.dir != dir) return;
  HostEntry now = HostLookAt(handle, "");
  g_folder.names.emplace(Folded(DosText(host_name)), host_name);
  g_folder.identity = now.identity;
  g_folder.changed = now.changed;
  g_folder.trusted = now.exists && (now.identity != 0 || now.changed != 0);
}

void ForgetFolders() {
  g_folder.trusted = false;
  g_folder.names.clear();
}
