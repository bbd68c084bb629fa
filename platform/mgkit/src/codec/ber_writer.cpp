// BER lengths, integers, strings and bit strings, appended to one buffer.
#include "codec/ber_writer.h"

namespace mgkit::codec::ber {

namespace {

// Counts at least one octet, even for 0; 300 needs two.
unsigned octetsFor(size_t v) {
  unsigned n = 1;
  while (v >>= 8) ++n;
  return n;
}

}  // namespace

// The mark points just past the one length octet reserved by open. 200 bytes of content turn that
// octet into 0x81 and insert 0xC8 after it. Inserting moves everything behind the mark, so inner
// elements must be closed before outer ones.
void Writer::close(size_t mark) {
  const size_t len = out_.size() - mark;
  if (len < 0x80) {
    out_[mark - 1] = static_cast<char>(len);
    return;
  }
  const unsigned n = octetsFor(len);
  out_[mark - 1] = static_cast<char>(0x80 | n);
  out_.insert(mark, n, 0);
  for (unsigned i = 0; i < n; ++i) out_[mark + i] = static_cast<char>(len >> (8 * (n - 1 - i)));
}

void Writer::header(U8 id, size_t len) {
  out_.push_back(static_cast<char>(id));
  if (len < 0x80) {
    out_.push_back(static_cast<char>(len));
    return;
  }
  const unsigned n = octetsFor(len);
  out_.push_back(static_cast<char>(0x80 | n));
  for (unsigned i = 0; i < n; ++i) out_.push_back(static_cast<char>(len >> (8 * (n - 1 - i))));
}

void Writer::uint(U8 id, U32 v) {
  // Shortest two's complement form of a non-negative value: a leading zero
  // octet when the top bit would read as a sign.
  U8 b[5];
  unsigned n = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const U8 octet = static_cast<U8>(v >> shift);
    if (n == 0 && octet == 0 && shift > 0) continue;
    // 128 becomes 00 80, while 127 stays one octet. A value with its top bit set needs all five
    // octets of b.
    if (n == 0 && (octet & 0x80)) b[n++] = 0;
    b[n++] = octet;
  }
  header(id, n);
  out_.append(reinterpret_cast<const char*>(b), n);
}

void Writer::octets(U8 id, const void* p, size_t n) {
  header(id, n);
  if (n) out_.append(static_cast<const char*>(p), n);
}

// Bits 0 and 9 give count 10, so two octets with 6 unused bits: 06 80 40. With no bit set only the
// unused count, 0, is written.
void Writer::bits(U8 id, U32 bits) {
  unsigned count = 0;
  for (unsigned i = 0; i < 32; ++i)
    if (bits & (1u << i)) count = i + 1;
  const unsigned octets = (count + 7) / 8;
  header(id, 1 + octets);
  out_.push_back(static_cast<char>(octets * 8 - count));
  for (unsigned o = 0; o < octets; ++o) {
    U8 v = 0;
    for (unsigned i = 0; i < 8; ++i)
      if (bits & (1u << (o * 8 + i))) v |= static_cast<U8>(0x80 >> i);
    out_.push_back(static_cast<char>(v));
  }
}

}  // namespace mgkit::codec::ber
