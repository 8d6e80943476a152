// A scripted Program Manager for the conversation's unit tests. It supplies the
// platform actions, records everything the conversation does to it in order, keeps
// the global atom table and the command blocks as Windows would (so leaks, double
// frees and stray deletions show up), and answers as its script says.
#ifndef KIT_GRPLINK_SCRIPTED_PROGMAN_H
#define KIT_GRPLINK_SCRIPTED_PROGMAN_H

#include "conversation.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace grplink::scripted {

constexpr WindowId kClient = 0x100;    // GRPLINK's window
constexpr WindowId kProgman = 0x200;   // the first server to answer
constexpr WindowId kShell = 0x300;     // a second server answering "PROGMAN" too
constexpr WindowId kStranger = 0x400;  // a window that is no party to the conversation

struct Script {
  // Windows that answer the initiate, in the order the broadcast reaches them.
  std::vector<WindowId> answering{kProgman};
  // The first answer is queued rather than sent while the broadcast runs.
  bool first_answer_after_broadcast = false;
  // Status of the acknowledgement of each command, by command number (index 0 unused).
  std::uint16_t status[9] = {0,
                             kDdeAckPositive,
                             kDdeAckPositive,
                             kDdeAckPositive,
                             kDdeAckPositive,
                             kDdeAckPositive,
                             kDdeAckPositive,
                             kDdeAckPositive,
                             kDdeAckPositive};
  int fail_allocation_of = 0;  // command number whose block cannot be allocated
  int fail_post_of = 0;        // command number whose execute cannot be posted
  int fail_atom_add = 0;       // the n-th atom the conversation adds cannot be added
  // The server ends the conversation itself right after acknowledging this command.
  int server_terminates_after = 0;
  // Every party answers a terminate with a terminate of its own.
  bool answer_terminate = true;
};

// A message waiting in GRPLINK's queue.
struct Queued {
  EventKind kind;
  WindowId from;
  std::uintptr_t low;
  std::uintptr_t high;
};

enum class BlockState { Allocated, Posted, Returned, Freed };

struct Block {
  std::string text;
  int command = 0;
  BlockState state = BlockState::Allocated;
};

struct World {
  Script script;
  GrplinkState* state = nullptr;
  std::vector<std::string> log;     // what GRPLINK did, in order
  std::vector<std::string> errors;  // protocol faults found on the way
  std::deque<Queued> queue;
  std::map<std::string, int> atom_refs;  // by name; one atom value per name
  std::map<BlockId, Block> blocks;       // every block ever allocated
  std::vector<std::string> executed;     // command texts the servers received
  std::vector<int> boxes;                // text ids of the closing boxes shown
  std::vector<std::string> problems;     // lines written to standard error
  int atom_adds = 0;
  int allocations = 0;
  int posts = 0;
  int quits = 0;
  bool in_broadcast = false;
};

// The world the actions of this test binary talk to.
World& TheWorld();

// Starts afresh with `script`, talking to `state`.
void Reset(GrplinkState& state, const Script& script);

// The window's first message, as CreateWindow delivers it.
EventResult CreateWindowMessage();

// Delivers one message to the window now.
EventResult Deliver(const Queued& message);

// GetMessage/DispatchMessage until the quit message or an empty queue.
void RunMessageLoop();

// Dispatches at most `count` queued messages (fewer at a quit or an empty queue).
void DispatchQueued(int count);

// Faults left at the end: atoms still referenced, blocks that came back or were
// never posted but were not freed. Adds them to errors and returns all errors.
std::vector<std::string> FinalErrors();

// The atom value the table gives `name` (the same for every add of that name).
AtomId AtomFor(const std::string& name);

// Readable name of a window in the log.
std::string WindowName(WindowId window);

}  // namespace grplink::scripted

#endif
