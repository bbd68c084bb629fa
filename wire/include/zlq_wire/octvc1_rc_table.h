// The fixed table of OCTVC1 return-code names, sorted by value, and its
// exact-match lookup. Rows come from the generated octvc1_rc_rows.inc.
#ifndef OCTVC1_SRC_OCTVC1_RC_TABLE_H
#define OCTVC1_SRC_OCTVC1_RC_TABLE_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "octvc1/octvc1_rc_codes.h"

namespace octvc1 {

struct RcRow {
  std::uint32_t value;
  const char* name;
};

#define OCTVC1_RC_ROW(name) +1
inline constexpr std::size_t kRcRowCount = 0
#include "octvc1_rc_rows.inc"
    ;
#undef OCTVC1_RC_ROW

#define OCTVC1_RC_ROW(name) RcRow{name, #name},
inline constexpr std::array<RcRow, kRcRowCount> kRcRows{{
#include "octvc1_rc_rows.inc"
}};
#undef OCTVC1_RC_ROW

constexpr bool rc_rows_strictly_ascending() {
  for (std::size_t i = 1; i < kRcRows.size(); ++i) {
    if (kRcRows[i - 1].value >= kRcRows[i].value) return false;
  }
  return true;
}
// The binary search below relies on this.
static_assert(rc_rows_strictly_ascending(), "return-code rows must be sorted and unique");

// The row's name for exactly this value (no bit masked), or nullptr.
constexpr const char* find_rc_name(std::uint32_t value) {
  std::size_t lo = 0;
  std::size_t hi = kRcRows.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (kRcRows[mid].value < value) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return (lo < kRcRows.size() && kRcRows[lo].value == value) ? kRcRows[lo].name : nullptr;
}

}  // namespace octvc1

#endif  // OCTVC1_SRC_OCTVC1_RC_TABLE_H
