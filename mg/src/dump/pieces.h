// Gathers the small pieces a printer writes (literals, numbers, single
// bytes) and hands them to the stream in one call: a dump holds thousands
// of them, and fprintf would parse a format for each.
#ifndef ZLQ_MG_DUMP_PIECES_H
#define ZLQ_MG_DUMP_PIECES_H

#include <charconv>
#include <cstdio>
#include <cstring>

namespace zlq::dump {

class Pieces {
 public:
  explicit Pieces(FILE* fp) : fp_(fp) {}
  ~Pieces() { flush(); }
  Pieces(const Pieces&) = delete;
  Pieces& operator=(const Pieces&) = delete;

  Pieces& text(const char* s) {
    const std::size_t n = std::strlen(s);
    if (n > sizeof buf_) {
      flush();
      std::fwrite(s, 1, n, fp_);
      return *this;
    }
    room(n);
    std::memcpy(buf_ + len_, s, n);
    len_ += n;
    return *this;
  }
  // As "%ld", "%lu" and "%x" write them.
  Pieces& number(long long v) { return digits(v, 10); }
  Pieces& hex(unsigned v) { return digits(v, 16); }
  // As "%c" writes it: the byte itself.
  Pieces& byte(unsigned char c) {
    room(1);
    buf_[len_++] = static_cast<char>(c);
    return *this;
  }
  void flush() {
    if (len_ != 0) std::fwrite(buf_, 1, len_, fp_);
    len_ = 0;
  }

 private:
  static constexpr std::size_t kMaxDigits = 24;
  template <class T>
  Pieces& digits(T v, int base) {
    room(kMaxDigits);
    len_ = static_cast<std::size_t>(std::to_chars(buf_ + len_, buf_ + sizeof buf_, v, base).ptr - buf_);
    return *this;
  }
  void room(std::size_t n) {
    if (len_ + n > sizeof buf_) flush();
  }

  FILE* fp_;
  char buf_[512];
  std::size_t len_ = 0;
};

}  // namespace zlq::dump

#endif  // ZLQ_MG_DUMP_PIECES_H
