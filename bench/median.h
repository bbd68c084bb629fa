// The middle value of a benchmark's rounds: the figure it reports, steadier
// than any one round on a shared machine; and the tail of a spread of
// round trips.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace zlqbench {

// The value q (0 to 1) of the way up the sorted values.
inline double Percentile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  const auto at = std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size())));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

inline double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

}  // namespace zlqbench
