// The private part of drives.cpp and path_walk.cpp: the drive map that a
// path is walked on. Nothing else includes it.
#ifndef KIT_PLATFORM_DRIVE_MAP_H
#define KIT_PLATFORM_DRIVE_MAP_H

#include <string>
#include <vector>

#include "platform/ascii_case.h"

struct Drive {
  bool mapped = false;
  std::string root;              // host folder, absolute and real
  std::vector<std::string> cwd;  // current directory: host names below root
};

// The drive of an upper-case letter A to Z.
const Drive& DriveOf(char letter);
// The current drive on a host without drive letters of its own.
char CurrentLetter();

inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

#endif
