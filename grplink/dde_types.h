#ifndef KIT_GRPLINK_DDE_TYPES_H
#define KIT_GRPLINK_DDE_TYPES_H

#include <cstdint>

namespace grplink {

// Handles as the conversation sees them. They carry the platform's values unchanged
// (a window handle, a global atom, a global memory block); 0 means none.
using WindowId = std::uintptr_t;
using AtomId = std::uint16_t;
using BlockId = std::uintptr_t;

// The DDE messages by their Windows numbers; the conversation remembers the last one
// it sent by number.
constexpr std::uint32_t kWmDdeInitiate = 0x03E0;
constexpr std::uint32_t kWmDdeTerminate = 0x03E1;
constexpr std::uint32_t kWmDdeAck = 0x03E4;
constexpr std::uint32_t kWmDdeExecute = 0x03E8;

// Bit of an acknowledgement's status word that says the server did the work.
constexpr std::uint16_t kDdeAckPositive = 0x8000;
constexpr std::uint16_t kDdeAckBusy = 0x4000;

}  // namespace grplink

#endif
