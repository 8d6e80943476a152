// The conversation's actions as Win32 calls: global atoms, GMEM_DDESHARE blocks,
// posted DDE messages, the string resources and the closing message box.

#include "app-win32.h"
#include "platform_actions.h"

#include <dde.h>

#include <cstring>
#include <string>

namespace grplink {
namespace {

HWND HandleOf(WindowId window) { return reinterpret_cast<HWND>(window); }
HGLOBAL MemoryOf(BlockId block) { return reinterpret_cast<HGLOBAL>(block); }

// A server that stops answering must not hold GRPLINK forever in the broadcast.
constexpr UINT kBroadcastTimeoutMs = 5000;

// Each string is loaded into a buffer of this many characters, terminating zero included.
constexpr int kStringBuffer = 120;

// The box is raised as it becomes active: not every system honours MB_TOPMOST.
HHOOK g_box_hook = nullptr;
HWND g_box = nullptr;
DWORD g_box_shown = 0;
UINT_PTR g_keep_in_front = 0;

// Program Manager opens the group window a moment after it has acknowledged
// ShowGroup, and where nothing stops it (Wine) the window takes the foreground from
// the box. For its first seconds the box takes it back from other programs.
constexpr DWORD kKeepInFrontMs = 5000;

void StopKeepingInFront() {
  if (g_keep_in_front != 0) KillTimer(nullptr, g_keep_in_front);
  g_keep_in_front = 0;
  g_box = nullptr;
}

VOID CALLBACK KeepBoxInFront(HWND, UINT, UINT_PTR, DWORD) {
  if (g_box == nullptr || !IsWindow(g_box) || GetTickCount() - g_box_shown > kKeepInFrontMs) {
    StopKeepingInFront();
    return;
  }
  HWND front = GetForegroundWindow();
  DWORD process = 0;
  if (front != nullptr) GetWindowThreadProcessId(front, &process);
  if (front != g_box && process != GetCurrentProcessId()) SetForegroundWindow(g_box);
}

LRESULT CALLBACK RaiseBox(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wParam);
    SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(box);
    g_box = box;
    g_box_shown = GetTickCount();
    // A thread timer: the box's own message loop dispatches it.
    g_keep_in_front = SetTimer(nullptr, 0, 100, KeepBoxInFront);
    UnhookWindowsHookEx(g_box_hook);
    g_box_hook = nullptr;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

AtomId AddConversationAtom(const char* name) { return GlobalAddAtomA(name); }

void DeleteConversationAtom(AtomId atom) { GlobalDeleteAtom(atom); }

void BroadcastInitiate(WindowId client, AtomId application, AtomId topic) {
  DWORD_PTR result = 0;
  // Not SMTO_BLOCK: the servers answer with messages sent to us meanwhile.
  SendMessageTimeoutA(HWND_BROADCAST, WM_DDE_INITIATE, static_cast<WPARAM>(client),
                      MAKELPARAM(application, topic), SMTO_ABORTIFHUNG, kBroadcastTimeoutMs,
                      &result);
}

BlockId NewCommandBlock(const char* text) {
  const SIZE_T size = std::strlen(text) + 1;
  HGLOBAL memory = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, size);
  if (memory == nullptr) return 0;
  void* data = GlobalLock(memory);
  if (data == nullptr) {
    GlobalFree(memory);
    return 0;
  }
  std::memcpy(data, text, size);
  GlobalUnlock(memory);
  return reinterpret_cast<BlockId>(memory);
}

void FreeCommandBlock(BlockId block) { GlobalFree(MemoryOf(block)); }

bool PostExecute(WindowId to, WindowId client, BlockId block) {
  // On Win32 an execute carries the block itself as lParam.
  return PostMessageA(HandleOf(to), WM_DDE_EXECUTE, static_cast<WPARAM>(client),
                      static_cast<LPARAM>(block)) != 0;
}

bool PostTerminate(WindowId to, WindowId client) {
  return PostMessageA(HandleOf(to), WM_DDE_TERMINATE, static_cast<WPARAM>(client), 0) != 0;
}

void ShowClosingBox(WindowId owner, int text_id, int caption_id) {
  char text[kStringBuffer] = "";
  char caption[kStringBuffer] = "";
  LoadStringA(g_instance, static_cast<UINT>(text_id), text, kStringBuffer);
  LoadStringA(g_instance, static_cast<UINT>(caption_id), caption, kStringBuffer);
  // In front of Program Manager's group window, which opens at the same moment, even
  // on a display without a window manager to raise it.
  g_box_hook = SetWindowsHookExA(WH_CBT, RaiseBox, nullptr, GetCurrentThreadId());
  const int pressed =
      MessageBoxA(HandleOf(owner), text, caption, MB_OK | MB_SETFOREGROUND | MB_TOPMOST);
  if (g_box_hook != nullptr) {
    UnhookWindowsHookEx(g_box_hook);
    g_box_hook = nullptr;
  }
  StopKeepingInFront();
  if (pressed == 0) {
    ReportProblem(std::string("GRPLINK: the closing box could not be shown. ") + caption + ": " +
                  text);
  }
}

void PostQuit(int status) { PostQuitMessage(status); }

void ReportProblem(const std::string& text) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  const std::string line = text + "\r\n";
  DWORD written = 0;
  WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace grplink
