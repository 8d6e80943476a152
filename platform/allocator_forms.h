// The replaceable allocation functions of a program's allocator, written
// once for the installer (allocator.cpp) and its memory tests
// (testing/failing_allocator.cpp): each includes this after defining
// HeapRefuses(), true when the heap is to refuse this allocation (the real
// one never does; the heap itself may). The reserve of memory.h is taken
// then. Only those two files include it.
//
// With the GNU C library (and no sanitizer, which brings its own), the
// malloc family is replaced too, over the library's own functions, so that
// the C library's allocations (realpath, opendir, the exception objects of
// C++) fail and are served from the reserve just as operator new's are.
#ifndef KIT_PLATFORM_ALLOCATOR_FORMS_H
#define KIT_PLATFORM_ALLOCATOR_FORMS_H

#include <errno.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/memory.h"
#include "platform/sanitized.h"

#if defined(__GLIBC__) && !defined(KIT_SANITIZED)
#define KIT_OWN_MALLOC 1
#include <malloc.h>
extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* p);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// What the heap refused: the exception room for an exception object, else
// the open reserve.
void* Refused(std::size_t size, bool throwing) {
  void* p = throwing ? ThrowRoomAllocate(size) : nullptr;
  if (!p) p = ReserveAllocate(size);
  if (!p) errno = ENOMEM;
  return p;
}

bool Ours(const void* p) { return InReserve(p) || InThrowRoom(p); }

std::size_t OurSize(const void* p) { return InReserve(p) ? ReserveBlockSize(p) : kThrowSlot; }

void* Aligned(std::size_t alignment, std::size_t size) {
  void* p = HeapRefuses() ? nullptr : __libc_memalign(alignment, size);
  if (p || alignment > alignof(std::max_align_t)) return p;
  return Refused(size, false);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  bool throwing = TakeThrowing();
  void* p = HeapRefuses() ? nullptr : __libc_malloc(size);
  return p ? p : Refused(size, throwing);
}

void free(void* p) {
  if (!p) return;
  if (InThrowRoom(p)) {
    ThrowRoomFree(p);
  } else if (!InReserve(p)) {
    __libc_free(p);
  }
}

void* calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  void* p = HeapRefuses() ? nullptr : __libc_calloc(count, size);
  if (p) return p;
  p = Refused(count * size, false);
  if (p) std::memset(p, 0, count * size);
  return p;
}

void* realloc(void* old, std::size_t size) {
  if (!old) return malloc(size);
  if (size == 0) {
    free(old);
    return nullptr;
  }
  if (!Ours(old)) {
    void* p = HeapRefuses() ? nullptr : __libc_realloc(old, size);
    if (p) return p;
    p = Refused(size, false);
    if (!p) return nullptr;
    std::size_t had = malloc_usable_size(old);
    std::memcpy(p, old, had < size ? had : size);
    __libc_free(old);
    return p;
  }
  void* p = malloc(size);
  if (!p) return nullptr;
  std::size_t had = OurSize(old);
  std::memcpy(p, old, had < size ? had : size);
  free(old);
  return p;
}

void* memalign(std::size_t alignment, std::size_t size) { return Aligned(alignment, size); }

void* aligned_alloc(std::size_t alignment, std::size_t size) { return Aligned(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* p = Aligned(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(std::size_t size) { return Aligned(4096, size); }

void* pvalloc(std::size_t size) { return Aligned(4096, (size + 4095) / 4096 * 4096); }

}  // extern "C"

void* operator new(std::size_t size) {
  if (size == 0) size = 1;
  void* p = malloc(size);  // the heap, then the open reserve
  if (!p) ThrowOutOfMemory();
  return p;
}

void operator delete(void* p) noexcept { free(p); }

#else

void* operator new(std::size_t size) {
  if (size == 0) size = 1;
  void* p = HeapRefuses() ? nullptr : std::malloc(size);
  if (!p) p = ReserveAllocate(size);
  if (!p) ThrowOutOfMemory();
  return p;
}

void operator delete(void* p) noexcept {
  if (p && !InReserve(p)) std::free(p);
}

#endif

void* operator new[](std::size_t size) { return operator new(size); }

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
