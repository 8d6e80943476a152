// System services of the installer: start-up and the way out. The services
// themselves are in console.h, drives.h, files.h and command.h; each is
// written once for every host over the few host calls of host.h, which one
// file per host (*-posix.cpp, *-win32.cpp) provides.
//
// Paths given to the services are DOS paths ("C:\APPS\X.TXT", "APPS\X",
// "\X"); drive letters map to host locations.
#ifndef KIT_PLATFORM_H
#define KIT_PLATFORM_H

#include <string>

// Start-up of the platform layer: reads the drive mapping from the
// environment and takes note of the console. Returns true when ready; on
// false, `error` holds a one-line message for standard error.
bool PlatformInit(std::string& error);

// Restores the console (terminal modes) as it was at start. Safe to call more
// than once; also done on every way out of the program.
void PlatformShutdown();

// The program's own path as the system reports it: in DOS form (drive letter
// and backslashes) when it lies on a mapped drive, else as the host path.
std::string ProgramPath();

#endif
