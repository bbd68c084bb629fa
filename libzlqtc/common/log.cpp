// The library's log hook and the one function through which every message
// reaches it.
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "zlqtc/zlqtc.h"

extern "C" {

zlqtc_log_func_t zlqtc_log_func = nullptr;

int zlqtc_print(int level, const char* format, ...) {
  // Read once: the hook may be installed while other threads log.
  const zlqtc_log_func_t hook = __atomic_load_n(&zlqtc_log_func, __ATOMIC_ACQUIRE);
  if (hook == nullptr || format == nullptr) return 0;

  // The hook is variadic itself, so the message is formatted here and passed
  // as one string.
  char small[512];
  va_list args;
  va_start(args, format);
  const int len = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (len < 0) return 0;
  if (static_cast<std::size_t>(len) < sizeof small) return hook(level, "%s", small);

  std::vector<char> big(static_cast<std::size_t>(len) + 1);
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  return hook(level, "%s", big.data());
}

}  // extern "C"
