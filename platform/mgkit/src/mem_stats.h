// Book-keeping of the one memory region, for SRegInfoShow and the budget
// that event memory allocations honour.
#pragma once

#include <atomic>
#include <cstddef>

namespace mgkit {

inline constexpr std::size_t kRegionBudget = 64u << 20;

struct MemStats {
  std::atomic<std::size_t> messages{0};    // buffers handed out and not freed
  std::atomic<std::size_t> eventBytes{0};  // event memory held by live lists
};

MemStats &memStats();

// Reserves bytes of the budget; false when the region would overflow.
bool reserveEventBytes(std::size_t bytes);
void releaseEventBytes(std::size_t bytes);

}  // namespace mgkit
