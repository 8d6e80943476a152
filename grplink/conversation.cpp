#include "conversation.h"

#include "command_table.h"
#include "platform_actions.h"
#include "resource_ids.h"

#include <string>

namespace grplink {
namespace {

constexpr const char* kProgman = "PROGMAN";

// Commands 2 to 6 build the group; a refusal of DeleteGroup (1) only means there was
// no old group, and ShowGroup and ExitProgman leave the group as it is.
bool BuildsGroup(int command) { return command >= 2 && command <= 6; }

void DeleteAnswerAtoms(const Event& event) {
  const auto topic = static_cast<AtomId>(event.high);
  const auto application = static_cast<AtomId>(event.low);
  if (topic != 0) DeleteConversationAtom(topic);
  if (application != 0) DeleteConversationAtom(application);
}

void OnInitiateAnswer(GrplinkState& state, const Event& event) {
  state.conversation.server = event.from;
  DeleteAnswerAtoms(event);
  PostCommand(state, CommandAt(1).text);
}

void OnExtraAnswer(GrplinkState& state, const Event& event) {
  // A second server: its conversation is ended at once. Its own terminate in reply
  // comes from a window other than the server window and is ignored.
  DeleteAnswerAtoms(event);
  PostTerminate(event.from, state.conversation.client);
}

void OnCommandAnswer(GrplinkState& state, WindowId window, const Event& event) {
  const BlockId block = event.high;
  // Only the acknowledgement naming the command now outstanding counts: anything
  // else would free a block twice, or something that is not a block at all.
  if (state.awaited_block == 0 || block != state.awaited_block) return;
  FreeCommandBlock(block);
  state.awaited_block = 0;

  const auto status = static_cast<std::uint16_t>(event.low);
  if ((status & kDdeAckPositive) == 0 && BuildsGroup(state.step)) state.refused = true;

  ++state.step;
  if (state.step >= 2 && state.step <= kCommandCount) {
    const std::string command = FillCommand(state.step, state.dirs);
    PostCommand(state, command.c_str());
    return;
  }
  ShowClosingBox(window, ClosingTextId(state), IDS_CAPTION);
  EndConversation(state);
}

// The conversation is over: the quit message carries whether the group was made,
// and a conversation that ended before its closing box says why.
void Finish(GrplinkState& state, EventKind ending) {
  const ExitStatus status = ExitStatusOf(state);
  if (status == ExitStatus::GroupNotMade) ReportProblem(EndedEarlyReason(state, ending));
  PostQuit(static_cast<int>(status));
}

}  // namespace

ExitStatus ExitStatusOf(const GrplinkState& state) {
  if (state.step <= kCommandCount) return ExitStatus::GroupNotMade;
  return state.refused ? ExitStatus::GroupIncomplete : ExitStatus::GroupMade;
}

std::string EndedEarlyReason(const GrplinkState& state, EventKind ending) {
  const std::string at =
      "command " + std::to_string(state.step) + " of " + std::to_string(kCommandCount);
  if (state.conversation.server == 0) {
    return "GRPLINK: no Program Manager answered (DDE service PROGMAN); the Tamber "
           "Applications group was not created.";
  }
  if (ending == EventKind::Terminate) {
    return "GRPLINK: Program Manager ended the conversation at " + at +
           "; the Tamber Applications group is not complete.";
  }
  return "GRPLINK: the window was closed at " + at +
         ", before Program Manager had answered; the Tamber Applications group is not "
         "complete.";
}

int ClosingTextId(const GrplinkState& state) {
  return state.refused ? IDS_GROUP_INCOMPLETE : IDS_GROUP_CREATED;
}

AckKind ClassifyAck(const GrplinkState& state, WindowId from) {
  const ConversationRecord& conv = state.conversation;
  if (state.broadcasting && conv.server != 0 && from != conv.server) return AckKind::ExtraAnswer;
  switch (conv.last_sent) {
    case kWmDdeInitiate: return AckKind::InitiateAnswer;
    case kWmDdeExecute: return AckKind::CommandAnswer;
    default: return AckKind::Ignored;
  }
}

void StartConversation(GrplinkState& state, WindowId window) {
  state.conversation = ConversationRecord{};
  state.conversation.client = window;

  const AtomId topic = AddConversationAtom(kProgman);
  const AtomId application = AddConversationAtom(kProgman);
  state.conversation.last_sent = kWmDdeInitiate;
  // An atom of 0 would ask every server for every topic; without both atoms the
  // initiate is not sent, as if no server had answered.
  if (topic != 0 && application != 0) {
    state.broadcasting = true;
    BroadcastInitiate(window, application, topic);
    state.broadcasting = false;
  }
  if (application != 0) DeleteConversationAtom(application);
  if (topic != 0) DeleteConversationAtom(topic);
}

void PostCommand(GrplinkState& state, const char* text) {
  const BlockId block = NewCommandBlock(text);
  if (block == 0) return;

  ConversationRecord& conv = state.conversation;
  conv.last_sent = kWmDdeExecute;
  state.awaited_block = block;
  if (conv.server == 0 || !PostExecute(conv.server, conv.client, block)) {
    // Not delivered: no acknowledgement will come for it, so it is ours to free.
    state.awaited_block = 0;
    FreeCommandBlock(block);
  }
}

void EndConversation(GrplinkState& state) {
  ConversationRecord& conv = state.conversation;
  conv.last_sent = kWmDdeTerminate;
  if (conv.server != 0) PostTerminate(conv.server, conv.client);
}

void StartIfFirstMessage(GrplinkState& state, WindowId window) {
  if (state.started != 0) return;
  // Set first: messages that arrive during the broadcast must not start it again.
  state.started = 1;
  StartConversation(state, window);
}

EventResult HandleWindowEvent(GrplinkState& state, WindowId window, const Event& event) {
  StartIfFirstMessage(state, window);

  switch (event.kind) {
    case EventKind::Destroy: Finish(state, event.kind); return EventResult::Handled;
    case EventKind::Terminate:
      // Only the server's terminate ends the program; a second server's reply to
      // the terminate we sent it does not.
      if (state.conversation.server != 0 && event.from == state.conversation.server) {
        Finish(state, event.kind);
      }
      return EventResult::Handled;
    case EventKind::Ack:
      switch (ClassifyAck(state, event.from)) {
        case AckKind::InitiateAnswer: OnInitiateAnswer(state, event); break;
        case AckKind::ExtraAnswer: OnExtraAnswer(state, event); break;
        case AckKind::CommandAnswer: OnCommandAnswer(state, window, event); break;
        case AckKind::Ignored: break;
      }
      return EventResult::Handled;
    case EventKind::Other: break;
  }
  return EventResult::Default;
}

}  // namespace grplink
