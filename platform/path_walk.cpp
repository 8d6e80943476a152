// The walk of a DOS path on its drive, name by name: `\` and `/` separate,
// `.` stays, `..` goes back along the path as written but never above the
// root, and each name matches an existing entry ignoring case (an exact
// match wins). A name's trailing spaces and dots are not part of it, and a
// name is made on the host as its code page 437 text in UTF-8. Each name is
// looked up once, in the folder reached so far, held open: a path costs
// what its names cost, however deep. What exists must really lie on the
// drive, links included. A folder's names, once read, are kept only across
// folders made here; any other change forgets them.
#include "platform/drives.h"

#include "platform/dos_names.h"
#include "platform/drive_map.h"
#include "platform/host.h"

namespace {

bool Separator(char c) { return c == '\\' || c == '/'; }

void Hold(PathWalk& w, HostFolder folder, std::size_t held) {
  HostCloseFolder(w.folder);
  w.folder = folder;
  w.held = held;
}

// Adds a name that does not exist (or is not looked for).
void AddMissing(PathWalk& w, const std::string& host_name) {
  w.host_ends.push_back(w.host.size());
  w.host = HostJoin(w.host, host_name);
  w.parts.push_back(host_name);
  w.matching = false;
}

// Adds the existing entry `host_name` of the held folder and, when it is a
// folder, holds it instead. A link is followed to where it really leads.
void AddExisting(PathWalk& w, const std::string& host_name, const HostEntry& entry) {
  w.host_ends.push_back(w.host.size());
  w.host = HostJoin(w.host, host_name);
  w.parts.push_back(host_name);
  w.real_ends.push_back(w.real.size());
  w.linked.push_back(entry.link);
  ++w.existing;
  if (!entry.exists) {  // listed, but not to be looked at
    if (w.broken == std::string::npos) w.broken = w.existing - 1;
    return;
  }
  if (!entry.link) {
    w.real = HostJoin(w.real, host_name);
    if (entry.directory) {
      HostFolder next = HostOpenFolderAt(w.folder, host_name);
      if (next != kNoFolder) Hold(w, next, w.existing);
    }
    return;
  }
  // Links may point anywhere: what they lead to is where the walk goes on.
  std::string target = HostRealPath(HostJoin(w.real, host_name));
  w.before_links.push_back(w.real);
  if (target.empty()) {
    if (w.broken == std::string::npos) w.broken = w.existing - 1;
    return;
  }
  w.real = target;
  HostFolder next = HostOpenFolder(target);
  if (next != kNoFolder) Hold(w, next, w.existing);
}

// One name of the path, at a separator or the end.
void TakeName(PathWalk& w) {
  std::string part = TrimDosName(w.name);
  w.name.clear();
  if (part.empty() || part == ".") return;
  if (part != "..") {
    std::string host_name;
    HostEntry entry;
    if (w.matching && w.held == w.existing && FindEntry(w.folder, w.host, part, host_name, entry)) {
      AddExisting(w, host_name, entry);
    } else {
      AddMissing(w, HostNameFor(part));
    }
    return;
  }
  if (w.parts.empty()) return;  // never above the root
  w.parts.pop_back();
  w.host.resize(w.host_ends.back());
  w.host_ends.pop_back();
  if (w.existing > w.parts.size()) {
    --w.existing;
    bool linked = w.linked.back();
    w.linked.pop_back();
    if (linked) {
      w.real = w.before_links.back();
      w.before_links.pop_back();
    } else {
      w.real.resize(w.real_ends.back());
    }
    w.real_ends.pop_back();
    if (w.broken != std::string::npos && w.broken >= w.existing) w.broken = std::string::npos;
    if (w.held > w.existing) {
      // Back to the folder before: through ".." of a folder reached by its
      // name, by its real path after a link.
      HostFolder up =
          linked || w.real.empty() ? HostOpenFolder(w.real) : HostOpenFolderAt(w.folder, "..");
      Hold(w, up, w.existing);
    }
  }
  w.matching = w.existing == w.parts.size();
}

// The drive and the start of the walk, once the text tells them: a drive
// letter and a colon, then a separator for a path from the root.
void StartWalk(PathWalk& w) {
  w.started = true;
  const std::string& t = w.text;
  char letter = CurrentLetter();
  std::size_t pos = 0;
  if (t.size() >= 2 && t[1] == ':') {
    if (!IsLetter(t[0])) {  // a drive that is not a letter
      w.failed = true;
      return;
    }
    letter = UpperChar(t[0]);
    pos = 2;
  }
  const Drive& d = DriveOf(letter);
  if (!d.mapped) {
    w.failed = true;
    return;
  }
  w.drive = letter;
  w.host = w.real = d.root;
  Hold(w, HostOpenFolder(d.root), 0);
  if (pos >= t.size() || !Separator(t[pos])) {
    // From the current directory: its host names as they are.
    for (const std::string& name : d.cwd) {
      HostEntry entry;
      if (w.matching && w.held == w.existing) entry = HostLookAt(w.folder, name);
      if (entry.exists) {
        AddExisting(w, name, entry);
      } else {
        AddMissing(w, name);
      }
    }
  }
  for (; pos < t.size(); ++pos) {
    if (Separator(t[pos])) {
      TakeName(w);
    } else {
      w.name += t[pos];
    }
  }
}

// Ends the name being walked; true when the walk so far may be used: its
// drive is mapped and what exists of it really lies on the drive.
bool EndName(PathWalk& w) {
  if (!w.started) StartWalk(w);
  if (w.failed) return false;
  TakeName(w);
  return w.broken == std::string::npos && HostInside(DriveOf(w.drive).root, w.real);
}

// The host path of a whole DOS path, or on a host with drive letters of
// its own the path with each name trimmed as the walk trims it: the system
// resolves the rest, and would keep the blanks and dots of an inner name.
bool Resolve(const std::string& path, std::string& host) {
  if (HostHasDriveLetters()) {
    if (path.find('\0') != std::string::npos) return false;
    host = TrimDosPath(path);
    return true;
  }
  PathWalk w;
  WalkOn(w, path);
  if (!EndName(w)) return false;
  host = w.host;
  return true;
}

}  // namespace

PathWalk::~PathWalk() { HostCloseFolder(folder); }

void WalkOn(PathWalk& w, const std::string& more) {
  std::size_t from = w.text.size();
  w.text += more;
  if (HostHasDriveLetters() || w.failed) return;
  // No DOS name holds a zero byte; the host would cut the path there.
  if (more.find('\0') != std::string::npos) {
    w.failed = true;
    return;
  }
  if (!w.started) {
    // The drive and whether the path starts at the root are known from
    // the third character on (or the second, when it is not a colon).
    const std::string& t = w.text;
    if (t.size() >= 3 || (t.size() == 2 && t[1] != ':')) StartWalk(w);
    return;
  }
  for (std::size_t i = from; i < w.text.size(); ++i) {
    if (Separator(w.text[i])) {
      TakeName(w);
    } else {
      w.name += w.text[i];
    }
  }
}

namespace {

MkdirResult MadeResult(HostMade host_result) {
  switch (host_result) {
    case HostMade::kMade: return MkdirResult::kMade;
    case HostMade::kExists: return MkdirResult::kDenied;
    default: return MkdirResult::kFailed;
  }
}

MkdirResult MakeWalked(PathWalk& w) {
  if (!EndName(w)) return MkdirResult::kFailed;
  if (!w.parts.empty() && w.existing == w.parts.size()) return MkdirResult::kDenied;
  if (w.parts.empty() || w.existing + 1 != w.parts.size() || w.held != w.existing) {
    // The drive's root, or a level whose folder before it is missing: as
    // the host says.
    return MadeResult(HostMakeFolder(w.host));
  }
  const std::string name = w.parts.back();
  switch (HostMakeFolderAt(w.folder, name)) {
    case HostMade::kMade: {
      // The folder's names as read stay good, and the walk goes on inside
      // the new folder.
      NoteEntryMade(w.folder, w.host.substr(0, w.host_ends.back()), name);
      w.parts.pop_back();
      w.host.resize(w.host_ends.back());
      w.host_ends.pop_back();
      HostEntry made = HostLookAt(w.folder, name);
      if (made.exists) {
        AddExisting(w, name, made);
      } else {
        AddMissing(w, name);
      }
      w.matching = w.existing == w.parts.size();
      return MkdirResult::kMade;
    }
    case HostMade::kExists: return MkdirResult::kDenied;
    default: return MkdirResult::kFailed;
  }
}

}  // namespace

MkdirResult MakeWalkedFolder(PathWalk& w) {
  if (HostHasDriveLetters()) return MakeFolder(w.text);
  if (!w.started) {
    // A drive alone or less: made as a path of its own, since what follows
    // still decides where the walk starts.
    PathWalk once;
    WalkOn(once, w.text);
    return MakeWalked(once);
  }
  return MakeWalked(w);
}

bool ResolvePath(const std::string& path, std::string& host) { return Resolve(path, host); }

MkdirResult MakeFolder(const std::string& path) {
  if (HostHasDriveLetters()) {
    if (path.find('\0') != std::string::npos) return MkdirResult::kFailed;
    return MadeResult(HostMakeFolder(TrimDosPath(path)));
  }
  // A tree of MD lines in one folder reads that folder once, not once a
  // line.
  PathWalk w;
  WalkOn(w, path);
  return MakeWalked(w);
}
