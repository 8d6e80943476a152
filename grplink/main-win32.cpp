// GRPLINK's start-up: split the command line, start Program Manager, register the
// window class, create the window (whose first message opens the conversation) and
// run the message loop until the conversation is over.

#include "app-win32.h"
#include "command_line.h"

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

}  // namespace
}  // namespace grplink

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show_command) {
  using namespace grplink;

  g_state.dirs = SplitCommandLine(command_line);

  // 32 or less is an error code: Program Manager is not there to talk to.
  if (WinExec("progman.exe", SW_SHOWNORMAL) <= 32) return 0;

  if (previous == nullptr && !RegisterWindowClass(instance)) return 0;

  g_instance = instance;
  // The window's first message opens the conversation while CreateWindow still runs.
  HWND window =
      CreateWindowA(kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 0;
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
