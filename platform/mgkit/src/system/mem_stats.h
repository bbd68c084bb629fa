// Book-keeping of the one memory region, for SRegInfoShow and the budget
// that event memory and message data share.
#pragma once

#include <atomic>
#include <cstddef>

namespace mgkit {

inline constexpr std::size_t kRegionBudget = 64u << 20;

struct MemStats {
  std::atomic<std::size_t> messages{0};      // buffers handed out and not freed
  std::atomic<std::size_t> eventBytes{0};    // event memory held by live lists
  std::atomic<std::size_t> messageBytes{0};  // data held by live messages
  std::atomic<std::size_t> regionBytes{0};   // both together, against the budget
};

MemStats& memStats();

// Reserve bytes of the budget; false when the region would overflow.
bool reserveEventBytes(std::size_t bytes);
void releaseEventBytes(std::size_t bytes);
bool reserveMessageBytes(std::size_t bytes);
void releaseMessageBytes(std::size_t bytes);

}  // namespace mgkit
