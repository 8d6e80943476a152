// Memory for the way out. When the heap runs out the installer still shows
// its memory screen and takes its stop path (the PIF fix-up, a work file
// removed), and those need a little memory: a reserve that no ordinary
// allocation touches, opened once memory has run out.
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

#endif
