#include "platform/memory.h"

#include <cstdint>
#include <new>

namespace {

// The stop path needs a few hundred kilobytes at most: paths walked, a few
// folders read (the C library's folder reads take 32 KB each), two files
// opened.
alignas(std::max_align_t) unsigned char g_reserve[1 << 20];
std::size_t g_used = 0;
bool g_open = false;
// Each block of the reserve starts with its size.
const std::size_t kHeader = alignof(std::max_align_t);

volatile bool g_throwing = false;
alignas(std::max_align_t) unsigned char g_throw_room[8][kThrowSlot];
bool g_slot_taken[8];

}  // namespace

void UseMemoryReserve() { g_open = true; }

void* ReserveAllocate(std::size_t size) {
  if (!g_open) return nullptr;
  const std::size_t align = alignof(std::max_align_t);
  std::size_t need = (size + align - 1) / align * align + kHeader;
  if (need < size || need > sizeof g_reserve - g_used) return nullptr;
  unsigned char* block = g_reserve + g_used;
  *reinterpret_cast<std::size_t*>(block) = size;
  g_used += need;  // given up only with the program
  return block + kHeader;
}

bool InReserve(const void* p) {
  auto at = reinterpret_cast<std::uintptr_t>(p);
  auto begin = reinterpret_cast<std::uintptr_t>(g_reserve);
  return at >= begin && at < begin + sizeof g_reserve;
}

std::size_t ReserveBlockSize(const void* p) {
  return *reinterpret_cast<const std::size_t*>(static_cast<const unsigned char*>(p) - kHeader);
}

void ThrowOutOfMemory() {
  g_throwing = true;
  throw std::bad_alloc();
}

bool TakeThrowing() {
  bool throwing = g_throwing;
  g_throwing = false;
  return throwing;
}

void* ThrowRoomAllocate(std::size_t size) {
  if (size > kThrowSlot) return nullptr;
  for (int i = 0; i < 8; ++i) {
    if (!g_slot_taken[i]) {
      g_slot_taken[i] = true;
      return g_throw_room[i];
    }
  }
  return nullptr;
}

bool InThrowRoom(const void* p) {
  auto at = reinterpret_cast<std::uintptr_t>(p);
  auto begin = reinterpret_cast<std::uintptr_t>(g_throw_room);
  return at >= begin && at < begin + sizeof g_throw_room;
}

void ThrowRoomFree(void* p) {
  auto at = reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(g_throw_room);
  g_slot_taken[at / kThrowSlot] = false;
}
