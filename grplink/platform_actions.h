// The actions the conversation asks of its platform. Each platform links in one set
// of definitions: the Windows program its Win32 calls, the unit tests a scripted
// Program Manager.
#ifndef KIT_GRPLINK_PLATFORM_ACTIONS_H
#define KIT_GRPLINK_PLATFORM_ACTIONS_H

#include "dde_types.h"

#include <string>

namespace grplink {

// A global atom for `name`; 0 when none can be added.
AtomId AddConversationAtom(const char* name);
void DeleteConversationAtom(AtomId atom);

// Sends the initiate to every top-level window and returns once all have handled
// it. Answers may arrive, and be handled in full, before it returns.
void BroadcastInitiate(WindowId client, AtomId application, AtomId topic);

// A shareable block holding `text` and its terminating zero; 0 when it cannot be
// allocated or filled (nothing is left allocated then).
BlockId NewCommandBlock(const char* text);
void FreeCommandBlock(BlockId block);

// Queue an execute or a terminate for `to`; false when it cannot be posted.
bool PostExecute(WindowId to, WindowId client, BlockId block);
bool PostTerminate(WindowId to, WindowId client);

// The closing message box with strings `text_id` and `caption_id`, OK only, owned by
// `owner`. Modal: messages for the window are handled while it is shown.
void ShowClosingBox(WindowId owner, int text_id, int caption_id);

// Ends the message loop with `status`.
void PostQuit(int status);

// Tells the user on standard error why the group was not made, when no box
// can say it: one line.
void ReportProblem(const std::string& text);

}  // namespace grplink

#endif
