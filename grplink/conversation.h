// The conversation with Program Manager: eight commands, each released by the
// acknowledgement of the one before, then the closing box and the terminate. The
// logic is free of any platform; it reacts to the window's events and answers through
// the actions of platform_actions.h.
#ifndef KIT_GRPLINK_CONVERSATION_H
#define KIT_GRPLINK_CONVERSATION_H

#include "command_line.h"
#include "dde_types.h"

#include <cstdint>
#include <string>

namespace grplink {

struct ConversationRecord {
  WindowId server = 0;          // Program Manager's side; 0 until it answers
  WindowId client = 0;          // our own window, sent along with every message
  std::uint32_t last_sent = 0;  // 0, kWmDdeInitiate, kWmDdeExecute or kWmDdeTerminate
};

// Everything one running copy keeps.
struct GrplinkState {
  Directories dirs;
  int started = 0;  // set by the window's first message, never cleared
  int step = 1;     // number of the command whose acknowledgement is awaited
  ConversationRecord conversation;
  bool broadcasting = false;  // inside the initiate broadcast
  BlockId awaited_block = 0;  // block of the command now awaiting its acknowledgement
  bool refused = false;       // a command that builds the group was not done
};

enum class EventKind {
  Other,      // any message the conversation does not act on
  Ack,        // WM_DDE_ACK
  Terminate,  // WM_DDE_TERMINATE
  Destroy,    // WM_DESTROY
};

// One message at the window, its DDE parameters already unpacked by the platform.
// For an answer to the initiate, `low` and `high` are the server's application and
// topic atoms; for the acknowledgement of a command, the status word and the block.
struct Event {
  EventKind kind = EventKind::Other;
  WindowId from = 0;
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
};

// What an acknowledgement arriving now, from `from`, stands for. The platform asks
// this before unpacking it, since the parameters of each kind are packed differently.
enum class AckKind {
  InitiateAnswer,  // carries atoms: the server answers the initiate
  ExtraAnswer,     // carries atoms: a second server answers during the broadcast
  CommandAnswer,   // carries a status and a command block
  Ignored,         // after the terminate (or before anything was sent)
};
AckKind ClassifyAck(const GrplinkState& state, WindowId from);

enum class EventResult {
  Handled,  // the window procedure returns 0
  Default,  // the platform's default handling applies
};

// The window procedure's logic. The window's first message, whatever it is, starts
// the conversation once; then the message is handled like any other.
EventResult HandleWindowEvent(GrplinkState& state, WindowId window, const Event& event);

// Starts the conversation if `window` has not had a message yet. HandleWindowEvent
// calls it itself; the platform calls it first when it must classify an
// acknowledgement before handing it over.
void StartIfFirstMessage(GrplinkState& state, WindowId window);

// The three steps of the conversation.
void StartConversation(GrplinkState& state, WindowId window);
void PostCommand(GrplinkState& state, const char* text);
void EndConversation(GrplinkState& state);

// The string shown in the closing box: the success text unless Program Manager
// refused part of the group.
int ClosingTextId(const GrplinkState& state);

// GRPLINK's exit status, so that the installer's log and a calling script can
// tell whether the group was made: the closing box says the same to the user.
enum class ExitStatus {
  GroupMade = 0,        // every command was taken (string 10)
  GroupIncomplete = 1,  // Program Manager refused part of the group (string 11)
  GroupNotMade = 2,     // no Program Manager, no window, or the conversation ended early
};
// The status as things stand: the closing box reached, or not.
ExitStatus ExitStatusOf(const GrplinkState& state);

// Why the conversation ended before its closing box, for standard error.
std::string EndedEarlyReason(const GrplinkState& state, EventKind ending);

}  // namespace grplink

#endif
