#include "platform/platform.h"

#include "platform/console.h"
#include "platform/drives.h"
#include "platform/host.h"

bool PlatformInit(std::string& error) {
  if (!StartDrives(error)) return false;
  StartConsole();
  return true;
}

void PlatformShutdown() { StopConsole(); }

std::string ProgramPath() {
  std::string exe = HostProgramPath();
  if (exe.empty()) return exe;
  return DosFormOf(exe);
}
