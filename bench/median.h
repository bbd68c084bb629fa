// The middle value of a benchmark's rounds: the figure it reports, steadier
// than any one round on a shared machine.
#pragma once

#include <algorithm>
#include <vector>

namespace zlqbench {

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace zlqbench
