// Where an HTTP header ends: a line feed, then an empty line ("\r\n" or
// "\n"), as the runtime reads lines. Fed the header's bytes as they come.
#ifndef ZLQ_SOAP_HEADER_END_H
#define ZLQ_SOAP_HEADER_END_H

#include <cstddef>

namespace zlq_soap {

class HeaderEnd {
 public:
  // How many of buf[0..n) belong to the header, its end included; *ended
  // tells whether the end is among them.
  std::size_t scan(const char* buf, std::size_t n, bool* ended) {
    *ended = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (step(buf[i])) {
        *ended = true;
        return i + 1;
      }
    }
    return n;
  }

 private:
  enum State { in_line, line_start, line_start_cr };
  bool step(char c) {
    if (c == '\n') {
      if (state_ != in_line) {
        state_ = in_line;
        return true;
      }
      state_ = line_start;
    } else if (c == '\r' && state_ == line_start) {
      state_ = line_start_cr;
    } else if (c != '\r') {
      state_ = in_line;
    }
    return false;
  }
  State state_ = in_line;
};

}  // namespace zlq_soap

#endif
