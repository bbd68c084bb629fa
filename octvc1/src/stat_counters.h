// Statistics counters that several threads update at once, and their copy
// into the published C structures.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace octvc1 {

// N relaxed atomic counters indexed by an enum; `Fields` maps each index to
// the member of the published structure `Out`.
template <typename Out, size_t N>
class StatCounters {
 public:
  using Field = uint32_t Out::*;

  void Add(size_t i, uint32_t n = 1) { c_[i].fetch_add(n, std::memory_order_relaxed); }
  void Sub(size_t i, uint32_t n = 1) { c_[i].fetch_sub(n, std::memory_order_relaxed); }
  uint32_t Get(size_t i) const { return c_[i].load(std::memory_order_relaxed); }

  // A lowest/highest value is replaced when it is 0 or beaten.
  void KeepLowest(size_t i, uint32_t v) {
    Keep(i, v, [](uint32_t cur, uint32_t nv) { return nv < cur; });
  }
  void KeepHighest(size_t i, uint32_t v) {
    Keep(i, v, [](uint32_t cur, uint32_t nv) { return nv > cur; });
  }

  void CopyTo(Out* out, const std::array<Field, N>& fields) const {
    for (size_t i = 0; i < N; ++i) out->*fields[i] = Get(i);
  }
  // Zeroes every counter from index `first` on.
  void ClearFrom(size_t first) {
    for (size_t i = first; i < N; ++i) c_[i].store(0, std::memory_order_relaxed);
  }

 private:
  template <typename Better>
  void Keep(size_t i, uint32_t v, Better better) {
    uint32_t cur = c_[i].load(std::memory_order_relaxed);
    while ((cur == 0 || better(cur, v)) && !c_[i].compare_exchange_weak(cur, v, std::memory_order_relaxed)) {
    }
  }

  std::array<std::atomic<uint32_t>, N> c_{};
};

}  // namespace octvc1
