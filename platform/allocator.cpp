// The installer's allocator: the heap, then the reserve for the way out
// (memory.h) once memory has run out; only then does an allocation fail.
#include <cstdlib>

namespace {

void* HeapAllocate(std::size_t size) { return std::malloc(size); }

}  // namespace

#include "platform/allocator_forms.h"
