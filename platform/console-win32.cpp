// The console on Windows: text in code page 437 through the wide console
// calls, so that the PC's box characters are boxes whatever the console's
// own code page; keys from ReadConsoleInput; the cursor in the screen
// buffer; the input mode back after every read and on every way out,
// Ctrl-C and Ctrl-Break included.
#include <windows.h>

#include <cstdlib>

#include "platform/host.h"
#include "platform/wide-win32.h"

namespace {

HANDLE g_in = INVALID_HANDLE_VALUE;
HANDLE g_out = INVALID_HANDLE_VALUE;
bool g_in_console = false;
bool g_out_console = false;
DWORD g_saved_mode = 0;
volatile LONG g_mode_changed = 0;

// A key held down arrives once with a repeat count.
int g_repeat_key = 0;
unsigned g_repeat_left = 0;

void RestoreMode() {
  if (g_in_console && InterlockedExchange(&g_mode_changed, 0)) SetConsoleMode(g_in, g_saved_mode);
}

void SetMode(DWORD mode) {
  InterlockedExchange(&g_mode_changed, 1);
  SetConsoleMode(g_in, mode);
}

// Runs on a thread of its own when Ctrl-C, Ctrl-Break or closing the
// window ends the program: the console's mode goes back first, and no work
// file stays behind.
BOOL WINAPI OnControl(DWORD) {
  RestoreMode();
  HostRemoveWorkFile();
  return FALSE;  // the system's own handler then ends the program
}

void AtExit() { RestoreMode(); }

bool Modifier(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN: return true;
    default: return false;
  }
}

// A character the user typed, in code page 437; '?' for one it lacks.
char Cp437Of(wchar_t ch) {
  unsigned char c;
  return UnicodeToCp437(ch, c) ? static_cast<char>(c) : '?';
}

}  // namespace

void HostConsoleStart(bool& in_terminal, bool& out_terminal, bool& utf8) {
  g_in = GetStdHandle(STD_INPUT_HANDLE);
  g_out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  g_in_console = GetConsoleMode(g_in, &g_saved_mode) != 0;
  g_out_console = GetConsoleMode(g_out, &mode) != 0;
  in_terminal = g_in_console;
  out_terminal = g_out_console;
  utf8 = false;  // written here as wide text instead
  static bool installed = false;
  if (!installed) {
    installed = true;
    SetConsoleCtrlHandler(OnControl, TRUE);
    std::atexit(AtExit);
  }
}

void HostConsoleStop() { RestoreMode(); }

void HostWriteOut(const char* data, std::size_t size) {
  if (g_out_console) {
    std::wstring text = Wide(std::string(data, size));
    std::size_t done = 0;
    while (done < text.size()) {
      DWORD n = 0;
      std::size_t left = text.size() - done;
      DWORD chunk = left > 8192 ? 8192 : static_cast<DWORD>(left);
      if (!WriteConsoleW(g_out, text.data() + done, chunk, &n, nullptr) || n == 0) return;
      done += n;
    }
    return;
  }
  while (size > 0) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD n = 0;
    if (!WriteFile(g_out, data, chunk, &n, nullptr) || n == 0) return;
    data += n;
    size -= n;
  }
}

long HostReadIn(char* data, std::size_t size) {
  DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(g_in, data, want, &got, nullptr)) return 0;
  return static_cast<long>(got);
}

void HostTerminalClear() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(g_out, &info)) return;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  COORD home = {0, 0};
  DWORD n;
  FillConsoleOutputCharacterW(g_out, L' ', cells, home, &n);
  FillConsoleOutputAttribute(g_out, info.wAttributes, cells, home, &n);
  SetConsoleCursorPosition(g_out, home);
}

int HostTerminalKey() {
  if (g_repeat_left > 0) {
    --g_repeat_left;
    return g_repeat_key;
  }
  // Processed input keeps Ctrl-C a signal, as on a terminal.
  SetMode(ENABLE_PROCESSED_INPUT);
  int key = -1;
  for (;;) {
    INPUT_RECORD rec;
    DWORD n = 0;
    if (!ReadConsoleInputW(g_in, &rec, 1, &n) || n == 0) break;
    if (rec.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& k = rec.Event.KeyEvent;
    if (!k.bKeyDown || Modifier(k.wVirtualKeyCode)) continue;
    // A key without a character (an arrow, a function key) is 0.
    wchar_t ch = k.uChar.UnicodeChar;
    unsigned char c = 0;
    if (ch != 0 && !UnicodeToCp437(ch, c)) c = 0;
    key = c;
    if (k.wRepeatCount > 1) {
      g_repeat_key = key;
      g_repeat_left = k.wRepeatCount - 1u;
    }
    break;
  }
  RestoreMode();
  return key;
}

bool HostTerminalLine(std::string& line) {
  line.clear();
  SetMode(g_saved_mode | ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  std::wstring got;
  bool any = false;
  for (;;) {
    wchar_t buf[512];
    DWORD n = 0;
    if (!ReadConsoleW(g_in, buf, 512, &n, nullptr) || n == 0) break;
    any = true;
    got.append(buf, n);
    if (got.find(L'\n') != std::wstring::npos) break;
  }
  RestoreMode();
  if (!any) return false;
  std::size_t end = got.find_first_of(L"\r\n");
  if (end != std::wstring::npos) got.resize(end);
  for (wchar_t ch : got) line += Cp437Of(ch);
  return true;
}

void HostTerminalGetCursor(int& row, int& column) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(g_out, &info)) return;
  row = info.dwCursorPosition.Y;
  column = info.dwCursorPosition.X;
}

void HostTerminalSetCursor(int row, int column) {
  COORD at = {static_cast<SHORT>(column), static_cast<SHORT>(row)};
  SetConsoleCursorPosition(g_out, at);
}
