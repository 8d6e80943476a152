// The private part of path_walk.cpp and drives.cpp: how one DOS name meets
// the names of a host folder. Nothing else includes it.
//
// A DOS name is code page 437 text. A name the installer makes is that text
// in UTF-8; an existing entry matches when its name, read back from UTF-8
// (or taken as bytes when it is not UTF-8), equals the DOS name ignoring
// case: a to z and code page 437's letter pairs (é É, ü Ü, ...), as
// Windows finds it. An exact match wins.
#ifndef KIT_PLATFORM_DOS_NAMES_H
#define KIT_PLATFORM_DOS_NAMES_H

#include <string>

#include "platform/host.h"

// The DOS name with its trailing spaces and dots dropped, as DOS and
// Windows read it; "." and ".." (spaces after them dropped) stay what they
// are, and a name of only dots and spaces becomes empty.
std::string TrimDosName(const std::string& name);

// The host name a new entry of DOS name `name` gets.
std::string HostNameFor(const std::string& name);

// The host name of the entry of folder `dir` (host path `dir_path`, held
// open as `dir`) that DOS name `name` names, and that entry, a last link
// not followed. Tries the exact names first, then reads the folder at most
// once. False when no entry matches.
bool FindEntry(HostFolder dir, const std::string& dir_path, const std::string& name,
               std::string& host_name, HostEntry& entry);

// `host_name` has just been made in `dir` by this process: the folder's
// names as last read stay good.
void NoteEntryMade(HostFolder dir, const std::string& dir_path, const std::string& host_name);

// Host names for people to read as DOS text: UTF-8 back to code page 437
// when it can be, else the bytes as they are.
std::string DosNameOf(const std::string& host_name);

#endif
