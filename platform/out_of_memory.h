// The one way the program says that memory has run out: a std::bad_alloc,
// thrown by the allocator, the run's test allowance and the host calls
// that fail for want of memory alike. It depends on nothing, so that every
// floor, the host files included, may throw it.
#ifndef KIT_PLATFORM_OUT_OF_MEMORY_H
#define KIT_PLATFORM_OUT_OF_MEMORY_H

// Throws std::bad_alloc. The exception object itself then comes from a room
// of its own when the heap has nothing left (memory.h, ThrowRoomAllocate).
[[noreturn]] void ThrowOutOfMemory();
// For the program's allocator: true once, for the allocation that the
// throw above makes for its exception.
bool TakeThrowing();

#endif
