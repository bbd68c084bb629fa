/*
 * Reads a Content-Length value that may be a comma-separated list, accepted only when its numbers
 * agree: "5, 5" gives 5, while "5, 6" and "5," fail.
 */
#include "zlq_soap/content_length.h"

#include "http_blank.h"

namespace zlq_soap {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Reads one number at *p; false when there is none or it overflows.
bool read_number(const char** p, std::uint64_t* n) {
  const char* s = *p;
  if (!digit(*s)) return false;
  std::uint64_t value = 0;
  for (; digit(*s); ++s) {
    const unsigned d = static_cast<unsigned>(*s - '0');
    // Tested before the multiply: after 1844674407370955161 a 5 still fits, giving UINT64_MAX, and
    // a 6 is refused.
    if (value > (UINT64_MAX - d) / 10) return false;
    value = value * 10 + d;
  }
  *p = s;
  *n = value;
  return true;
}

}  // namespace

bool read_content_length(const char* value, std::uint64_t* length) {
  const char* s = value;
  bool first = true;
  for (;;) {
    while (http_blank(*s)) ++s;
    std::uint64_t n = 0;
    if (!read_number(&s, &n)) return false;
    // *length may already hold an earlier number when this fails.
    if (!first && n != *length) return false;
    *length = n;
    first = false;
    while (http_blank(*s)) ++s;
    if (*s == '\0') return true;
    if (*s++ != ',') return false;
  }
}

}  // namespace zlq_soap
