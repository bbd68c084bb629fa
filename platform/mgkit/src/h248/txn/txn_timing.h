// The transaction layer's timers (H.248.1 Annex D): the long timer of the
// reply cache, the resends of our requests (a back-off from the round-trip
// estimate over UDP, a simple timer over TCP, a long one after a Pending),
// and the Pending the layer sends for a slow application.
#pragma once

#include "h248/txn/clock.h"
#include "mgkit/gen.h"

namespace mgkit::txn {

// LONG-TIMER (H.248.1 D.1.1): a reply, a refusal or an acked id is kept
// this long for repeats of its request.
inline constexpr Millis kLongTimerMs = 30000;
// The longest a packet is taken to travel: LONG-TIMER less this is T-MAX
// (D.1.5), after which a request is repeated no more, so that no copy
// reaches the peer once it may have forgotten its reply.
inline constexpr Millis kMaxPropagationMs = 2000;
inline constexpr Millis kMaxRepeatSpanMs = kLongTimerMs - kMaxPropagationMs;
// Round-trip estimate when the configuration gives none.
inline constexpr Millis kDefaultInitRttMs = 100;
// Over UDP the resend back-off never waits longer than this (D.1.3).
inline constexpr Millis kMaxResendIntervalMs = 4000;
// Over UDP, resends of one request before the peer is taken as gone: the
// disconnection threshold of D.1.5 (typically 7 to 11), past the five
// copies that make a failure likely.
inline constexpr int kMaxResends = 10;
// Over TCP a request is resent on a simple timer (D.2.3).
inline constexpr Millis kTcpResendMs = 10000;
// After the peer's Pending a request is resent at this long interval
// (D.1.4, D.2.4), and given up when nothing more comes from the peer for
// it by T-MAX.
inline constexpr Millis kLongResendMs = 15000;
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
