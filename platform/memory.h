// Memory for the way out. When the heap runs out the installer still shows
// its memory screen and takes its stop path (the PIF fix-up, a work file
// removed), and those need a little memory: a reserve that no ordinary
// allocation touches, opened once memory has run out. Where the program's
// allocator serves the C library too (allocator_forms.h), the reserve backs
// every allocation of the way out, the C library's own included.
#ifndef KIT_PLATFORM_MEMORY_H
#define KIT_PLATFORM_MEMORY_H

#include <cstddef>

// From now on, what the heap refuses comes from the reserve.
void UseMemoryReserve();

// For the program's allocator: `size` bytes from the open reserve, or null
// when it is closed or spent.
void* ReserveAllocate(std::size_t size);
// True when `p` came from the reserve (it is then given up with it).
bool InReserve(const void* p);
// The size asked for a block of the reserve.
std::size_t ReserveBlockSize(const void* p);

// Throws std::bad_alloc, for every place that learns that memory has run
// out (the host calls too). The exception object itself then comes from a
// room of its own when the heap has nothing left (ThrowRoomAllocate).
[[noreturn]] void ThrowOutOfMemory();
// For the program's allocator: true once, for the allocation that the
// throw above makes for its exception.
bool TakeThrowing();
// A block for an exception object: from a few fixed slots, null when
// `size` is too large or all are taken; given back with ThrowRoomFree.
void* ThrowRoomAllocate(std::size_t size);
bool InThrowRoom(const void* p);
void ThrowRoomFree(void* p);
const std::size_t kThrowSlot = 512;

#endif
