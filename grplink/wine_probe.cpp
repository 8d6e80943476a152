// Test helper for GRPLINK's end-to-end tests under Wine. It looks at the desktop the
// way a user would, from outside the program:
//   grplink_probe wait-progman SECONDS   until a PROGMAN server answers an initiate
//   grplink_probe closing-box SECONDS    reads GRPLINK's closing box, then presses OK
//   grplink_probe watch-box SECONDS      reads the closing box, then waits until the
//                                        user has pressed OK (on the user's display)
//   grplink_probe link FILE.lnk          where a shortcut points
//   grplink_probe window TITLE SECONDS   the text of a program's window, which it then
//                                        closes (the sample disk's programs)
//   grplink_probe resources FILE.exe     the strings, icon and export of the program
//   grplink_probe processes NAME.exe     how many processes of that name run
// Findings are printed one a line as "name: value"; the exit status is 0 when the
// thing looked for was found.

#include <windows.h>

#include <ddeml.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kBoxCaption = "Installing Tamber Applications";
constexpr int kMessageTextId = 0xFFFF;  // the static control holding a message box's text

void Say(const std::string& name, const std::string& value) {
  std::printf("%s: %s\n", name.c_str(), value.c_str());
  std::fflush(stdout);
}

DWORD Deadline(const char* seconds) {
  return GetTickCount() + static_cast<DWORD>(std::atoi(seconds)) * 1000;
}

bool Before(DWORD deadline) { return static_cast<LONG>(deadline - GetTickCount()) > 0; }

HDDEDATA CALLBACK IgnoreDde(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

int WaitForProgman(const char* seconds) {
  const DWORD deadline = Deadline(seconds);
  DWORD instance = 0;
  if (DdeInitializeA(&instance, IgnoreDde, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
    Say("progman", "cannot start a DDE client");
    return 1;
  }
  HSZ progman = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
  int result = 1;
  do {
    HCONV conversation = DdeConnect(instance, progman, progman, nullptr);
    if (conversation != nullptr) {
      DdeDisconnect(conversation);
      result = 0;
      break;
    }
    Sleep(250);
  } while (Before(deadline));
  Say("progman", result == 0 ? "answering" : "no answer");
  DdeFreeStringHandle(instance, progman);
  DdeUninitialize(instance);
  return result;
}

std::string WindowText(HWND window) {
  char text[512] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

BOOL CALLBACK CollectButton(HWND child, LPARAM param) {
  char kind[32] = "";
  GetClassNameA(child, kind, sizeof kind);
  if (lstrcmpiA(kind, "Button") == 0 && IsWindowVisible(child)) {
    std::string& buttons = *reinterpret_cast<std::string*>(param);
    std::string label;
    for (char c : WindowText(child)) {
      if (c != '&') label += c;
    }
    if (!buttons.empty()) buttons += ",";
    buttons += label;
  }
  return TRUE;
}

// `press`: press OK; otherwise wait (without a time limit) for the user to do it.
int ReadClosingBox(const char* seconds, bool press) {
  const DWORD deadline = Deadline(seconds);
  HWND box = nullptr;
  while ((box = FindWindowA("#32770", kBoxCaption)) == nullptr && Before(deadline)) Sleep(100);
  if (box == nullptr) {
    Say("box", "not shown");
    return 1;
  }
  Sleep(200);  // let the box finish laying itself out

  char text[512] = "";
  GetDlgItemTextA(box, kMessageTextId, text, sizeof text);
  std::string buttons;
  EnumChildWindows(box, CollectButton, reinterpret_cast<LPARAM>(&buttons));
  HWND owner = GetWindow(box, GW_OWNER);
  char owner_class[64] = "";
  if (owner != nullptr) GetClassNameA(owner, owner_class, sizeof owner_class);

  Say("caption", WindowText(box));
  Say("text", text);
  Say("buttons", buttons);
  Say("owner-class", owner_class);
  Say("owner-title", owner != nullptr ? WindowText(owner) : "");
  // In front of everything, Program Manager's group window included.
  Say("topmost", (GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0 ? "yes" : "no");
  // Activation reaches the display a moment after the box is drawn.
  HWND front = GetForegroundWindow();
  for (int i = 0; i < 20 && front != box; ++i) {
    Sleep(100);
    front = GetForegroundWindow();
  }
  Say("foreground", front == box ? "yes" : "no (" + WindowText(front) + ")");

  if (!press) {
    while (IsWindow(box)) Sleep(100);
  }
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
  const DWORD closing = GetTickCount() + 10000;
  while (IsWindow(box) && Before(closing)) Sleep(100);
  Say("dismissed", IsWindow(box) ? "no" : "yes");
  return IsWindow(box) ? 1 : 0;
}

BOOL CALLBACK CollectStatic(HWND child, LPARAM param) {
  char kind[32] = "";
  GetClassNameA(child, kind, sizeof kind);
  if (lstrcmpiA(kind, "Static") == 0) {
    std::string& text = *reinterpret_cast<std::string*>(param);
    char buffer[1024] = "";
    GetWindowTextA(child, buffer, sizeof buffer);
    for (const char* c = buffer; *c != '\0'; ++c) {
      if (*c == '\r') continue;
      text += *c == '\n' ? '|' : *c;  // one line of findings
    }
  }
  return TRUE;
}

int ReadWindow(const char* title, const char* seconds) {
  const DWORD deadline = Deadline(seconds);
  HWND window = nullptr;
  while ((window = FindWindowA(nullptr, title)) == nullptr && Before(deadline)) Sleep(100);
  if (window == nullptr) {
    Say("window", "not shown");
    return 1;
  }
  Sleep(200);  // let the program fill its window
  std::string text;
  EnumChildWindows(window, CollectStatic, reinterpret_cast<LPARAM>(&text));
  Say("window", WindowText(window));
  Say("shows", text);
  PostMessageA(window, WM_CLOSE, 0, 0);
  return 0;
}

int ReadLink(const char* path) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  int result = 1;
  IShellLinkA* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t wide[MAX_PATH * 2] = L"";
      MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH * 2);
      char target[MAX_PATH] = "";
      if (SUCCEEDED(file->Load(wide, STGM_READ)) &&
          SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) {
        Say("target", target);
        result = 0;
      } else {
        Say("target", "unreadable");
      }
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return result;
}

int ReadResources(const char* path) {
  HMODULE module = LoadLibraryExA(path, nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (module == nullptr) {
    Say("module", "cannot load");
    return 1;
  }
  for (UINT id : {10u, 11u, 12u}) {
    char text[256] = "";
    LoadStringA(module, id, text, sizeof text);
    Say("string " + std::to_string(id), text);
  }

  // The icon group's directory entry tells size and colours of each image.
  std::string icon = "missing";
  HRSRC group = FindResourceA(module, "GRPLINK", MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  if (group != nullptr) {
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    const DWORD size = SizeofResource(module, group);
    if (data != nullptr && size >= 6 + 14) {
      const unsigned count = data[4] | (data[5] << 8);
      const BYTE* entry = data + 6;
      icon = std::to_string(count) + " image " + std::to_string(entry[0]) + "x" +
             std::to_string(entry[1]) + " " + std::to_string(entry[2]) + " colours";
    }
  }
  Say("icon GRPLINK", icon);
  Say("export MAINWNDPROC", GetProcAddress(module, "MAINWNDPROC") != nullptr ? "yes" : "no");
  FreeLibrary(module);
  return 0;
}

int CountProcesses(const char* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    Say("processes", "cannot list");
    return 1;
  }
  int count = 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (lstrcmpiA(entry.szExeFile, name) == 0) ++count;
  }
  CloseHandle(snapshot);
  Say(std::string("processes ") + name, std::to_string(count));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "wait-progman") == 0) return WaitForProgman(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "closing-box") == 0) return ReadClosingBox(argv[2], true);
  if (argc == 3 && std::strcmp(argv[1], "watch-box") == 0) return ReadClosingBox(argv[2], false);
  if (argc == 3 && std::strcmp(argv[1], "link") == 0) return ReadLink(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "window") == 0) return ReadWindow(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "resources") == 0) return ReadResources(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "processes") == 0) return CountProcesses(argv[2]);
  std::fprintf(
      stderr,
      "usage: %s wait-progman SECONDS | closing-box SECONDS | watch-box SECONDS | link FILE.lnk | "
      "window TITLE SECONDS | resources FILE.exe | processes NAME.exe\n",
      argv[0]);
  return 2;
}
