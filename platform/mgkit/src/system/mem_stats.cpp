// Region book-keeping shared by buffers and event memory.
#include "system/mem_stats.h"

namespace mgkit {

namespace {

bool reserve(std::atomic<std::size_t>& part, std::size_t bytes) {
  auto& used = memStats().regionBytes;
  std::size_t now = used.load();
  do {
    // The region total never passes the budget here, so the subtraction cannot wrap. A failed
    // exchange reloads now, and the test runs again on the fresh value.
    if (bytes > kRegionBudget - now) return false;
  } while (!used.compare_exchange_weak(now, now + bytes));
  part += bytes;
  return true;
}

void release(std::atomic<std::size_t>& part, std::size_t bytes) {
  // The part goes down before the total, the reverse of reserve, so the region total covers both
  // parts even while another thread is halfway through.
  part -= bytes;
  memStats().regionBytes -= bytes;
}

}  // namespace

MemStats& memStats() {
  static MemStats stats;
  return stats;
}

bool reserveEventBytes(std::size_t bytes) { return reserve(memStats().eventBytes, bytes); }
void releaseEventBytes(std::size_t bytes) { release(memStats().eventBytes, bytes); }
bool reserveMessageBytes(std::size_t bytes) { return reserve(memStats().messageBytes, bytes); }
void releaseMessageBytes(std::size_t bytes) { release(memStats().messageBytes, bytes); }

}  // namespace mgkit
