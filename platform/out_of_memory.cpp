/*
 * A flag set before the throw lets the allocator recognise the exception's own allocation.
 */
#include "platform/out_of_memory.h"

#include <new>

namespace {

volatile bool g_throwing = false;

}  // namespace

void ThrowOutOfMemory() {
  g_throwing = true;
  throw std::bad_alloc();
}

bool TakeThrowing() {
  bool throwing = g_throwing;
  g_throwing = false;
  return throwing;
}
