// The date of a record, and a manager post the layer cannot use.
#include "system/to_manager.h"

#include <ctime>

namespace mgkit {

namespace {

// Stamps records with the local wall-clock time, and logs and fails a manager post whose selector
// names no route.
constexpr ErrCode kBadSelector = 1;

}  // namespace

DateTime nowDateTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  DateTime dt{};
  dt.month = static_cast<U8>(tm.tm_mon + 1);
  dt.day = static_cast<U8>(tm.tm_mday);
  // tm_year counts from 1900, so 2024 is stored as 124.
  dt.year = static_cast<U8>(tm.tm_year);
  dt.hour = static_cast<U8>(tm.tm_hour);
  dt.min = static_cast<U8>(tm.tm_min);
  dt.sec = static_cast<U8>(tm.tm_sec);
  // Whole tenths, rounded down: 250,000,000 ns gives 2, and the largest value is 9.
  dt.tenths = static_cast<U8>(ts.tv_nsec / 100000000);
  return dt;
}

S16 badManagerSelector(const Pst& post) {
  SLogError(post.srcEnt, post.srcInst, post.srcProcId, const_cast<Txt*>(__FILE_NAME__), __LINE__,
            ERRCLS_INT_PAR, kBadSelector, post.selector,
            const_cast<Txt*>("no way to the manager for this selector"));
  return RFAILED;
}

}  // namespace mgkit
