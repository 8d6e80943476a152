// The installer's allocator: the heap, then the reserve for the way out
// (memory.h) once memory has run out; only then does an allocation fail.
namespace {

bool HeapRefuses() { return false; }

}  // namespace

#include "platform/allocator_forms.h"
