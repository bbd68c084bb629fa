/*
 * Decodes HTTP chunked framing one byte at a time and leaves the chunk data to the caller. scan()
 * runs framing bytes through step() and stops where data starts; the caller then takes data bytes
 * and reports them with took(), which lets the scan go on once the chunk is used up. Progress is
 * kept in state_, size_ and left_, so the input may be split at any byte.
 */
#include "zlq_soap/chunked_body.h"

#include <cctype>

#include "http_blank.h"

namespace zlq_soap {
namespace {

// The value of a hex digit, or -1.
int hex_value(char c) {
  if (!std::isxdigit(static_cast<unsigned char>(c))) return -1;
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

}  // namespace

std::size_t ChunkedBody::scan(const char* buf, std::size_t n) {
  std::size_t taken = 0;
  while (taken < n && state_ != data && state_ != done_ && state_ != failed_) {
    state_ = step(buf[taken++]);
    if (state_ == data) left_ = size_;
  }
  return taken;
}

void ChunkedBody::took(std::size_t n) {
  left_ -= n < left_ ? n : left_;
  if (state_ == data && left_ == 0) state_ = data_end;
}

ChunkedBody::State ChunkedBody::step(char c) {
  switch (state_) {
    case size_first:
      if (hex_value(c) < 0) return failed_;
      size_ = static_cast<std::uint64_t>(hex_value(c));
      return size;
    case size:
      if (hex_value(c) >= 0) {
        // Tested before the shift, which would push the top bits of a larger size out of 64. The
        // size 1A reads as 1, then 1 * 16 + 10 = 26.
        if (size_ > (UINT64_MAX >> 4)) return failed_;
        size_ = size_ << 4 | static_cast<std::uint64_t>(hex_value(c));
        return size;
      }
      // The same bytes may end a size after a digit as after a blank, but a digit after a blank
      // fails.
      [[fallthrough]];
    case size_blank:
      if (http_blank(c)) return size_blank;
      if (c == ';') return extension;
      if (c == '\r') return size_cr;
      if (c == '\n') return end_of_size_line();
      return failed_;
    case extension:
      if (c == '\r') return size_cr;
      if (c == '\n') return end_of_size_line();
      return extension;
    case size_cr:
      return c == '\n' ? end_of_size_line() : failed_;
    case data_end:
      if (c == '\r') return data_cr;
      return c == '\n' ? size_first : failed_;
    case data_cr:
      return c == '\n' ? size_first : failed_;
    case trailer_line_start:
      if (c == '\r') return trailer_end_cr;
      return c == '\n' ? done_ : trailer_line;
    case trailer_line:
      return c == '\n' ? trailer_line_start : trailer_line;
    case trailer_end_cr:
      return c == '\n' ? done_ : failed_;
    case data:
    case done_:
    case failed_:
      break;
  }
  return state_;
}

}  // namespace zlq_soap
