// Round-trip estimate and resend back-off.
#include "h248/txn/txn_timing.h"

#include <algorithm>

namespace mgkit::txn {

void RttEstimator::sample(Millis rtt) {
  if (rtt < 0) return;
  const Millis diff = rtt > average_ ? rtt - average_ : average_ - rtt;
  // The gains of TCP's estimator: 1/8 for the average, 1/4 for the deviation.
  average_ += (rtt - average_) / 8;
  deviation_ += (diff - deviation_) / 4;
  if (average_ < 1) average_ = 1;
}

Millis RttEstimator::firstInterval() const {
  return std::min(average_ + kDeviationWeight * deviation_, kMaxResendIntervalMs);
}

Millis RttEstimator::nextInterval(Millis delay, U32 random) const {
  // Uniform between half the delay and the whole of it.
  const Millis half = delay / 2;
  const Millis spread = half > 0 ? static_cast<Millis>(random % static_cast<U32>(std::min<Millis>(half + 1, 1u << 30))) : 0;
  return std::clamp<Millis>(half + spread + kDeviationWeight * deviation_, 1, kMaxResendIntervalMs);
}

}  // namespace mgkit::txn
