// The replaceable allocation functions of a program's allocator, written
// once for the installer (allocator.cpp) and its memory tests
// (testing/failing_allocator.cpp): each includes this after defining
// HeapAllocate, which may refuse; the reserve of memory.h is taken then.
// Only those two files include it.
#ifndef KIT_PLATFORM_ALLOCATOR_FORMS_H
#define KIT_PLATFORM_ALLOCATOR_FORMS_H

#include <cstdlib>
#include <new>

#include "platform/memory.h"

void* operator new(std::size_t size) {
  if (size == 0) size = 1;
  void* p = HeapAllocate(size);
  if (!p) p = ReserveAllocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}

void* operator new[](std::size_t size) { return operator new(size); }

void operator delete(void* p) noexcept {
  if (p && !InReserve(p)) std::free(p);
}

void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

// The nothrow forms (std::stable_sort's buffer, for one) take the same way,
// so that every block reaches the delete above from the new above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

#endif
