// The framing of a chunked body: each chunk's size line (extensions and
// white space allowed, ignored), its data and the line end after it, then
// the last chunk, the trailer section and its blank line. Lines end in
// "\r\n" or a bare "\n", as the runtime reads header lines. Framing bytes are
// scanned here one by one; a chunk's data is left to the reader, which takes
// it straight into its own buffer, so nothing past the body's end is taken.
#ifndef ZLQ_SOAP_CHUNKED_BODY_H
#define ZLQ_SOAP_CHUNKED_BODY_H

#include <cstddef>
#include <cstdint>

namespace zlq_soap {

class ChunkedBody {
 public:
  // Scans framing bytes of buf[0..n) and returns how many it took. It stops
  // after the byte that opens a chunk's data, ends the body or breaks the
  // framing; called while in_data(), it takes nothing.
  std::size_t scan(const char* buf, std::size_t n);
  // The reader took n of the current chunk's data bytes (n <= data_left()).
  void took(std::size_t n);

  bool in_data() const { return state_ == data; }
  std::uint64_t data_left() const { return left_; }
  bool done() const { return state_ == done_; }
  bool failed() const { return state_ == failed_; }
  // After the last chunk, in the trailer section.
  bool in_trailer() const {
    return state_ == trailer_line_start || state_ == trailer_line || state_ == trailer_end_cr;
  }

 private:
  enum State {
    size_first,  // first digit of a size
    size,        // further digits
    size_blank,  // white space after the digits
    extension,   // from ";" to the line end
    size_cr,
    data,
    data_end,  // the line end after a chunk's data
    data_cr,
    trailer_line_start,
    trailer_line,
    trailer_end_cr,
    done_,
    failed_,
  };
  State step(char c);
  State end_of_size_line() const { return size_ == 0 ? trailer_line_start : data; }

  State state_ = size_first;
  std::uint64_t size_ = 0;  // of the chunk whose size line is read
  std::uint64_t left_ = 0;  // data bytes of the current chunk not yet taken
};

}  // namespace zlq_soap

#endif
