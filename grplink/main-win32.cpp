// GRPLINK's start-up: split the command line, start Program Manager unless one is
// running already, register the window class, create the window (whose first message
// opens the conversation) and run the message loop until the conversation is over.
// Whatever keeps the group from being made ends the program with a status that says
// so, and a line on standard error that says why.

#include "app-win32.h"
#include "command_line.h"
#include "platform_actions.h"

#include <ddeml.h>

namespace grplink {

HINSTANCE g_instance = nullptr;
GrplinkState g_state;

namespace {

constexpr const char* kClassName = "AddItems";
constexpr const char* kWindowTitle = "Installing Tamber Applications";

bool RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.style = 0;
  wc.lpfnWndProc = MAINWNDPROC;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, "GRPLINK");  // the program's own icon
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = kClassName;
  return RegisterClassA(&wc) != 0;
}

HDDEDATA CALLBACK IgnoreDde(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

// Does a Program Manager answer for PROGMAN already? Then the user's own is the one
// to talk to, and a second one is not started beside it.
bool ProgmanAnswers() {
  DWORD instance = 0;
  if (DdeInitializeA(&instance, IgnoreDde, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return false;
  HSZ progman = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
  HCONV conversation = progman ? DdeConnect(instance, progman, progman, nullptr) : nullptr;
  if (conversation != nullptr) DdeDisconnect(conversation);
  if (progman) DdeFreeStringHandle(instance, progman);
  DdeUninitialize(instance);
  return conversation != nullptr;
}

int NotMade(const char* why) {
  ReportProblem(std::string("GRPLINK: ") + why +
                "; the Tamber Applications group was not created.");
  return static_cast<int>(ExitStatus::GroupNotMade);
}

}  // namespace
}  // namespace grplink

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show_command) {
  using namespace grplink;

  g_state.dirs = SplitCommandLine(command_line);

  // 32 or less is an error code: Program Manager is not there to talk to.
  if (!ProgmanAnswers() && WinExec("progman.exe", SW_SHOWNORMAL) <= 32) {
    return NotMade("Program Manager (progman.exe) could not be started");
  }

  if (previous == nullptr && !RegisterWindowClass(instance)) {
    return NotMade("the window class could not be registered");
  }

  g_instance = instance;
  // The window's first message opens the conversation while CreateWindow still runs.
  HWND window =
      CreateWindowA(kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return NotMade("its window could not be created (is there a display?)");
  ShowWindow(window, show_command);
  UpdateWindow(window);

  MSG message{};
  // GetMessage gives -1 on an error; stop then too rather than spin.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
}
