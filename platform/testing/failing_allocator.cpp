// The installer's allocator for the memory tests: as allocator.cpp, but the
// heap refuses the N-th allocation, once (KIT_FAIL_ALLOC=N) or from then on
// (KIT_FAIL_ALLOC=N+), as a machine that runs out of memory would. The
// allocations counted are those of the whole malloc family where the
// allocator replaces it (the C library's own among them), else operator
// new's. At the end it writes to standard error how many allocations there
// were, whether the N-th came, and which kind was counted, so a sweep knows
// when it has passed the last one.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/memory.h"

namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
const char kCounted[] = "malloc family";
#else
const char kCounted[] = "operator new";
#endif

unsigned long g_count = 0;
unsigned long g_fail_at = 0;  // 0: never
bool g_from_then_on = false;
bool g_read = false;
bool g_reached = false;

void Report() {
  char text[128];
  int n = std::snprintf(text, sizeof text, "kit-fail-alloc: %lu allocations, %s, %s\n", g_count,
                        g_reached ? "failed" : "not reached", kCounted);
  if (n > 0 && write(2, text, static_cast<std::size_t>(n)) < 0) return;
}

bool HeapRefuses() {
  if (!g_read) {
    g_read = true;
    if (const char* v = std::getenv("KIT_FAIL_ALLOC")) {
      char* end = nullptr;
      g_fail_at = std::strtoul(v, &end, 10);
      g_from_then_on = end && *end == '+';
    }
    std::atexit(Report);
  }
  ++g_count;
  if (g_fail_at == 0 || g_count < g_fail_at) return false;
  if (g_count == g_fail_at) g_reached = true;
  return g_count == g_fail_at || g_from_then_on;
}

}  // namespace

#include "platform/allocator_forms.h"
