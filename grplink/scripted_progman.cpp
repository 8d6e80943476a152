/*
 * Plays both Windows and Program Manager for the conversation, in memory and on one thread. The
 * platform actions log what they are asked, update the atom counts and block states in the one
 * global World, and queue the server's replies. Deliver passes a reply to HandleWindowEvent, which
 * may call the actions again, so calls nest. A test calls Reset first, then delivers messages or
 * runs the loop, and last asks FinalErrors what was leaked or misused.
 */
#include "scripted_progman.h"

#include "platform_actions.h"

#include <sstream>
#include <utility>

namespace grplink {

using scripted::BlockState;
using scripted::TheWorld;

namespace scripted {
namespace {

World g_world;

std::string Hex(std::uintptr_t value) {
  std::ostringstream out;
  out << "0x" << std::hex << value;
  return out.str();
}

// Finds the name by computing the atom of each name in the table. Names whose count has dropped to
// 0 stay in the table, so a stray delete is still reported by name; an atom with no entry shows as
// its number.
std::string AtomName(AtomId atom) {
  const World& w = g_world;
  for (const auto& entry : w.atom_refs) {
    if (AtomFor(entry.first) == atom) return entry.first;
  }
  return "atom " + Hex(atom);
}

std::string BlockName(BlockId block) { return "B" + std::to_string(block - 0x1000); }

bool IsServer(WindowId window) {
  for (WindowId w : g_world.script.answering) {
    if (w == window) return true;
  }
  return false;
}

// A server answering the initiate adds its own atoms for the answer.
Queued AnswerFrom(WindowId server) {
  // One reference for the application atom and one for the topic atom. Unless both are deleted,
  // FinalErrors reports PROGMAN as left.
  g_world.atom_refs["PROGMAN"] += 2;
  return Queued{EventKind::Ack, server, AtomFor("PROGMAN"), AtomFor("PROGMAN")};
}

}  // namespace

World& TheWorld() { return g_world; }

// Replaces every count, queue and log at once, but leaves `state` itself as it is. Only its
// address is kept, so it must outlive the deliveries that follow.
void Reset(GrplinkState& state, const Script& script) {
  World fresh;
  fresh.script = script;
  fresh.state = &state;
  std::swap(g_world, fresh);
}

// The character codes are added to the base: "PROGMAN" sums to 532 (0x214), which gives 0xC214.
AtomId AtomFor(const std::string& name) {
  // Windows hands out string atoms from 0xC000 up; stable per name here.
  AtomId value = 0xC000;
  for (char c : name) value = static_cast<AtomId>(value + static_cast<unsigned char>(c));
  return value;
}

std::string WindowName(WindowId window) {
  switch (window) {
    case kClient: return "grplink";
    case kProgman: return "progman";
    case kShell: return "shell";
    case kStranger: return "stranger";
    default: return "window " + Hex(window);
  }
}

EventResult CreateWindowMessage() { return Deliver(Queued{EventKind::Other, 0, 0, 0}); }

EventResult Deliver(const Queued& message) {
  World& w = g_world;
  if (message.kind == EventKind::Ack) {
    // The acknowledgement of a command hands its block back to GRPLINK.
    auto it = w.blocks.find(message.high);
    // Marked before the handler runs, because the handler may free the block at once and
    // FreeCommandBlock reports one that is still Posted. The answer to an initiate has an atom
    // here, such as 0xC214, which matches no block, so nothing changes.
    if (it != w.blocks.end() && it->second.state == BlockState::Posted) {
      it->second.state = BlockState::Returned;
    }
  }
  Event event{message.kind, message.from, message.low, message.high};
  return HandleWindowEvent(*w.state, kClient, event);
}

void RunMessageLoop() {
  World& w = g_world;
  int guard = 0;
  while (w.quits == 0 && !w.queue.empty()) {
    // Stops a conversation that keeps producing messages from hanging the test; the 1001st message
    // is left in the queue and an error recorded.
    if (++guard > 1000) {
      w.errors.push_back("message loop does not end");
      return;
    }
    Queued message = w.queue.front();
    // Taken off the queue before delivery, since the handler may add messages or show the closing
    // box, whose own loop reads the same queue.
    w.queue.pop_front();
    Deliver(message);
  }
}

void DispatchQueued(int count) {
  World& w = g_world;
  for (int i = 0; i < count && w.quits == 0 && !w.queue.empty(); ++i) {
    Queued message = w.queue.front();
    w.queue.pop_front();
    Deliver(message);
  }
}

// A block still Posted is not reported, because the server has not handed it back. The faults are
// appended to the stored errors, so a second call lists them twice.
std::vector<std::string> FinalErrors() {
  World& w = g_world;
  for (const auto& entry : w.atom_refs) {
    if (entry.second != 0) {
      w.errors.push_back("atom " + entry.first + " left with " + std::to_string(entry.second) +
                         " references");
    }
  }
  for (const auto& entry : w.blocks) {
    if (entry.second.state == BlockState::Allocated || entry.second.state == BlockState::Returned) {
      w.errors.push_back("block " + BlockName(entry.first) + " (" + entry.second.text +
                         ") never freed");
    }
  }
  return w.errors;
}

}  // namespace scripted

// ---- the platform actions, as this scripted Program Manager carries them out ----

AtomId AddConversationAtom(const char* name) {
  scripted::World& w = TheWorld();
  ++w.atom_adds;
  // Counted from 1 and raised before the test, so the default 0 never makes an add fail.
  if (w.atom_adds == w.script.fail_atom_add) {
    w.log.push_back(std::string("add-atom ") + name + " failed");
    return 0;
  }
  w.atom_refs[name] += 1;
  w.log.push_back(std::string("add-atom ") + name);
  return scripted::AtomFor(name);
}

void DeleteConversationAtom(AtomId atom) {
  scripted::World& w = TheWorld();
  const std::string name = scripted::AtomName(atom);
  w.log.push_back("delete-atom " + name);
  auto it = w.atom_refs.find(name);
  if (it == w.atom_refs.end() || it->second <= 0) {
    w.errors.push_back("deleted " + name + " which has no references left");
    return;
  }
  it->second -= 1;
}

void BroadcastInitiate(WindowId client, AtomId application, AtomId topic) {
  scripted::World& w = TheWorld();
  w.log.push_back("broadcast-initiate from " + scripted::WindowName(client) + " app " +
                  scripted::AtomName(application) + " topic " + scripted::AtomName(topic));
  const AtomId progman = scripted::AtomFor("PROGMAN");
  if (application == progman && topic == progman) {
    w.in_broadcast = true;
    bool first = true;
    for (WindowId server : w.script.answering) {
      scripted::Queued answer = scripted::AnswerFrom(server);
      // Only the first server's answer is held back. With kProgman and kShell answering, kShell's
      // answer is then handled during the broadcast and kProgman's later, from the queue.
      if (first && w.script.first_answer_after_broadcast) {
        w.queue.push_back(answer);
      } else {
        scripted::Deliver(answer);  // sent while the broadcast still runs
      }
      first = false;
    }
    w.in_broadcast = false;
  }
  w.log.push_back("broadcast-done");
}

BlockId NewCommandBlock(const char* text) {
  scripted::World& w = TheWorld();
  ++w.allocations;
  if (w.allocations == w.script.fail_allocation_of) {
    w.log.push_back(std::string("new-block ") + text + " failed");
    return 0;
  }
  // The first block is 0x1001, logged as B1. Freed blocks keep their entry, so no number is used
  // again and a second free can be recognised.
  const BlockId block = 0x1000 + w.blocks.size() + 1;
  w.blocks[block] = scripted::Block{text, w.allocations, BlockState::Allocated};
  w.log.push_back("new-block " + scripted::BlockName(block) + " " + text);
  return block;
}

// A block may be freed when it was never posted or has come back with its acknowledgement. A wrong
// free records an error and leaves the state alone.
void FreeCommandBlock(BlockId block) {
  scripted::World& w = TheWorld();
  w.log.push_back("free-block " + scripted::BlockName(block));
  auto it = w.blocks.find(block);
  if (it == w.blocks.end()) {
    w.errors.push_back("freed " + scripted::BlockName(block) + " which was never allocated");
  } else if (it->second.state == BlockState::Freed) {
    w.errors.push_back("freed " + scripted::BlockName(block) + " twice");
  } else if (it->second.state == BlockState::Posted) {
    w.errors.push_back("freed " + scripted::BlockName(block) + " while the server holds it");
  } else {
    it->second.state = BlockState::Freed;
  }
}

bool PostExecute(WindowId to, WindowId client, BlockId block) {
  scripted::World& w = TheWorld();
  ++w.posts;
  const std::string line = "post-execute " + scripted::BlockName(block) + " to " +
                           scripted::WindowName(to) + " from " + scripted::WindowName(client);
  // The block stays Allocated after a failed post, so GRPLINK still owns it and has to free it.
  if (w.posts == w.script.fail_post_of) {
    w.log.push_back(line + " failed");
    return false;
  }
  w.log.push_back(line);
  auto it = w.blocks.find(block);
  if (it == w.blocks.end() || it->second.state != BlockState::Allocated) {
    w.errors.push_back("posted " + scripted::BlockName(block) + " which GRPLINK does not hold");
    return true;
  }
  it->second.state = BlockState::Posted;
  if (!scripted::IsServer(to)) return true;  // posted into the void: no answer comes
  w.executed.push_back(it->second.text);
  // Counted after the push, so the first command is 1 and matches status[1]; commands past 8 are
  // acknowledged as positive. Failed posts raise posts but not this number.
  const int command = static_cast<int>(w.executed.size());
  const std::uint16_t status = command <= 8 ? w.script.status[command] : kDdeAckPositive;
  w.queue.push_back(scripted::Queued{EventKind::Ack, to, status, block});
  // Queued behind the acknowledgement, so the conversation handles that command's answer before
  // the terminate.
  if (command == w.script.server_terminates_after) {
    w.queue.push_back(scripted::Queued{EventKind::Terminate, to, 0, 0});
  }
  return true;
}

bool PostTerminate(WindowId to, WindowId client) {
  scripted::World& w = TheWorld();
  w.log.push_back("post-terminate to " + scripted::WindowName(to) + " from " +
                  scripted::WindowName(client));
  if (w.script.answer_terminate && scripted::IsServer(to)) {
    w.queue.push_back(scripted::Queued{EventKind::Terminate, to, 0, 0});
  }
  return true;
}

void ShowClosingBox(WindowId owner, int text_id, int caption_id) {
  scripted::World& w = TheWorld();
  w.log.push_back("box " + std::to_string(text_id) + " caption " + std::to_string(caption_id) +
                  " owner " + scripted::WindowName(owner));
  w.boxes.push_back(text_id);
  // The box's own modal loop dispatches what is queued until the user presses OK;
  // a quit message ends it early.
  scripted::RunMessageLoop();
  // Anything the queued messages caused is logged before this line, which shows what happened
  // while the box was up.
  w.log.push_back("box-dismissed");
}

void PostQuit(int status) {
  scripted::World& w = TheWorld();
  // Any count above 0 stops both dispatch loops, the closing box's included, and leaves the
  // remaining messages undelivered.
  ++w.quits;
  w.log.push_back("post-quit " + std::to_string(status));
}

void ReportProblem(const std::string& text) { TheWorld().problems.push_back(text); }

}  // namespace grplink
