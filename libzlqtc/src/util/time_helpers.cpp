// Local time for the application's and the server's log lines.
#include <cstring>
#include <ctime>

#include "zlqtc/zlqtc_modules.h"

extern "C" {

struct tm* zlqtc_localtime_r(const time_t* time, struct tm* now) {
  if (time == nullptr || now == nullptr) return nullptr;
  return localtime_r(time, now);
}

void zlqtc_date_and_time_format(char* date_buffer, size_t date_buffer_size) {
  if (date_buffer == nullptr || date_buffer_size == 0) return;
  std::memset(date_buffer, 0, date_buffer_size);
  const time_t t = std::time(nullptr);
  if (t == static_cast<time_t>(-1)) return;
  struct tm now {};
  if (zlqtc_localtime_r(&t, &now) == nullptr) return;
    // The locale's own representation is wanted, two-digit years included.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
  const std::size_t written = std::strftime(date_buffer, date_buffer_size, "%c", &now);
#pragma GCC diagnostic pop
  // strftime leaves the buffer undefined when the text does not fit.
  if (written == 0) std::memset(date_buffer, 0, date_buffer_size);
}

}  // extern "C"
