#include "platform/memory.h"

#include <cstdint>

namespace {

// The stop path needs a few kilobytes: paths walked, two files opened.
alignas(std::max_align_t) unsigned char g_reserve[1 << 18];
std::size_t g_used = 0;
bool g_open = false;

}  // namespace

void UseMemoryReserve() { g_open = true; }

void* ReserveAllocate(std::size_t size) {
  if (!g_open) return nullptr;
  const std::size_t align = alignof(std::max_align_t);
  std::size_t need = (size + align - 1) / align * align;
  if (need < size || need > sizeof g_reserve - g_used) return nullptr;
  void* p = g_reserve + g_used;
  g_used += need;  // given up only with the program
  return p;
}

bool InReserve(const void* p) {
  auto at = reinterpret_cast<std::uintptr_t>(p);
  auto begin = reinterpret_cast<std::uintptr_t>(g_reserve);
  return at >= begin && at < begin + sizeof g_reserve;
}
