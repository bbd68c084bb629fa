// The transaction layer's timers (H.248.1 Annex D.1): the long timer of
// the reply cache, the resend back-off from the round-trip estimate, and
// the Pending the layer sends for a slow application.
#pragma once

#include "mgkit/gen.h"
#include "txn/clock.h"

namespace mgkit::txn {

// How long a reply is kept for repeats of its request, and how long a
// request may wait after a Pending.
inline constexpr Millis kLongTimerMs = 30000;
// Round-trip estimate when the configuration gives none.
inline constexpr Millis kDefaultInitRttMs = 100;
// Resend back-off never waits longer than this.
inline constexpr Millis kMaxResendIntervalMs = 4000;
// Resends of one request before the application hears it timed out.
inline constexpr int kMaxResends = 5;
// Pendings a peer may send for one request before it is given up.
inline constexpr int kMaxPendingsReceived = 30;
// A request the application has not answered within this gets a Pending
// from the layer, and again every kPendingRepeatMs while it runs.
inline constexpr Millis kProvisionalResponseMs = 200;
inline constexpr Millis kPendingRepeatMs = 2000;
// Weight of the round-trip deviation in the resend interval.
inline constexpr int kDeviationWeight = 4;

// A peer's round trip: smoothed average delay and deviation of replies to
// requests that were answered without a resend.
class RttEstimator {
 public:
  explicit RttEstimator(Millis initial) : average_(initial > 0 ? initial : kDefaultInitRttMs) {}
  void sample(Millis rtt);
  Millis average() const { return average_; }
  // Wait before the first resend.
  Millis firstInterval() const;
  // Wait after a resend when the request's own average delay, doubled at
  // each resend, is delay; random (0 to 2^32-1) spreads repeats out.
  Millis nextInterval(Millis delay, U32 random) const;

 private:
  Millis average_;
  Millis deviation_ = 0;
};

// A small pseudo-random source (xorshift) for the back-off's spread.
class Spread {
 public:
  explicit Spread(U32 seed) : state_(seed != 0 ? seed : 1) {}
  U32 next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

 private:
  U32 state_;
};

}  // namespace mgkit::txn
