// Region book-keeping shared by buffers and event memory.
#include "mem_stats.h"

namespace mgkit {

MemStats &memStats() {
  static MemStats stats;
  return stats;
}

bool reserveEventBytes(std::size_t bytes) {
  auto &used = memStats().eventBytes;
  std::size_t now = used.load();
  do {
    if (bytes > kRegionBudget - now) return false;
  } while (!used.compare_exchange_weak(now, now + bytes));
  return true;
}

void releaseEventBytes(std::size_t bytes) { memStats().eventBytes -= bytes; }

}  // namespace mgkit
