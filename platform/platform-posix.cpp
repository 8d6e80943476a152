// Start-up on POSIX hosts: the program's own path.
#include "platform/host.h"

std::string HostProgramPath() { return HostRealPath("/proc/self/exe"); }
