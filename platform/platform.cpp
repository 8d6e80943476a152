#include "platform/platform.h"

#include "platform/console.h"
#include "platform/drives.h"
#include "platform/host.h"

bool PlatformInit(std::string& error) {
  // The console first: running out of memory while the drives are read is
  // shown on it.
  StartConsole();
  return StartDrives(error);
}

void PlatformShutdown() { StopConsole(); }

std::string ProgramPath() {
  std::string exe = HostProgramPath();
  if (exe.empty()) return exe;
  return DosFormOf(exe);
}
