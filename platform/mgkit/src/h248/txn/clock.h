// The one clock the transaction layer reads: milliseconds of a monotonic
// clock in the stack, a clock the test moves in tests.
#pragma once

#include <chrono>
#include <cstdint>

namespace mgkit::txn {

using Millis = std::int64_t;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Millis now() const = 0;
};

class SteadyClock : public Clock {
 public:
  Millis now() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace mgkit::txn
