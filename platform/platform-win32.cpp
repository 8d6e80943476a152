// Start-up on Windows: the program's own path.
#include <windows.h>

#include "platform/host.h"
#include "platform/wide-win32.h"

std::string HostProgramPath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &buf[0], static_cast<DWORD>(buf.size()));
    if (n == 0) return std::string();
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);  // cut short: a longer path
  }
  std::string out;
  if (!Narrow(buf, out)) return std::string();
  return out;
}
