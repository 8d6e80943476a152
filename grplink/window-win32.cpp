// MAINWNDPROC: turns the window's messages into the conversation's events. On Win32
// the acknowledgement of an execute packs its status and block into lParam; the answer
// to an initiate does not. Which of the two an acknowledgement is, the conversation
// says before it is unpacked.

#include "app-win32.h"

#include <dde.h>

namespace {

grplink::WindowId IdOf(HWND window) { return reinterpret_cast<grplink::WindowId>(window); }

grplink::Event AckEvent(WPARAM wParam, LPARAM lParam) {
  using namespace grplink;
  Event event;
  event.kind = EventKind::Ack;
  event.from = static_cast<WindowId>(wParam);
  switch (ClassifyAck(g_state, event.from)) {
    case AckKind::InitiateAnswer:
    case AckKind::ExtraAnswer:
      event.low = LOWORD(lParam);   // application atom
      event.high = HIWORD(lParam);  // topic atom
      break;
    case AckKind::CommandAnswer: {
      UINT_PTR status = 0;
      UINT_PTR block = 0;
      if (UnpackDDElParam(WM_DDE_ACK, lParam, &status, &block)) {
        FreeDDElParam(WM_DDE_ACK, lParam);
      }
      event.low = status;
      event.high = block;
      break;
    }
    case AckKind::Ignored: break;
  }
  return event;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    MAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace grplink;
  const WindowId self = IdOf(window);
  // Before an acknowledgement can be classified the conversation must exist.
  StartIfFirstMessage(g_state, self);

  Event event;
  switch (message) {
    case WM_DESTROY: event.kind = EventKind::Destroy; break;
    case WM_DDE_TERMINATE:
      event.kind = EventKind::Terminate;
      event.from = static_cast<WindowId>(wParam);
      break;
    case WM_DDE_ACK: event = AckEvent(wParam, lParam); break;
    default: break;
  }
  if (HandleWindowEvent(g_state, self, event) == EventResult::Handled) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}
