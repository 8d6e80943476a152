// One of the Tamber Applications on the sample installation disk. The same
// source is built once per program; TAMBER_APP_TITLE names it. The program
// opens one window titled with its name that shows the command line it was
// started with, so that opening a drawing from File Manager (a .VLQ file
// given to VELLOQ.EXE through the WIN.INI association) can be seen.
#include <windows.h>

#ifndef TAMBER_APP_TITLE
#error "TAMBER_APP_TITLE names the program"
#endif

namespace {

constexpr const char* kTitle = TAMBER_APP_TITLE;
constexpr const char* kClassName = "TamberApplication";
constexpr int kTextId = 100;  // the static control with the command line

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      MoveWindow(GetDlgItem(window, kTextId), 16, 16, LOWORD(lparam) - 32, HIWORD(lparam) - 32,
                 TRUE);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show_command) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  RegisterClassA(&wc);  // a second copy finds the class already there

  HWND window = CreateWindowA(kClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              480, 200, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;

  // The text is held whole, however long the command line is.
  const char* shown =
      (command_line != nullptr && command_line[0] != '\0') ? command_line : "(empty)";
  const char* label = "\r\n\r\nCommand line: ";
  char* text = static_cast<char*>(
      HeapAlloc(GetProcessHeap(), 0, lstrlenA(kTitle) + lstrlenA(label) + lstrlenA(shown) + 1));
  if (text == nullptr) return 1;
  lstrcpyA(text, kTitle);
  lstrcatA(text, label);
  lstrcatA(text, shown);
  CreateWindowA("STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT, 16, 16, 440, 140, window,
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), instance, nullptr);
  HeapFree(GetProcessHeap(), 0, text);
  ShowWindow(window, show_command);
  UpdateWindow(window);

  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
