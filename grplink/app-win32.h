// What the Windows program's files share: the running copy's conversation state and
// the instance handle the closing box loads its strings from.
#ifndef KIT_GRPLINK_APP_WIN32_H
#define KIT_GRPLINK_APP_WIN32_H

#include "conversation.h"

#include <windows.h>

namespace grplink {

extern HINSTANCE g_instance;
extern GrplinkState g_state;

}  // namespace grplink

// The window procedure of class "AddItems", exported from the program.
extern "C" __declspec(dllexport) LRESULT CALLBACK
    MAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
