// BER lengths, integers, strings and bit strings, appended to one buffer.
#include "h248/codec/ber_writer.h"

#include <algorithm>
#include <cstring>

#include "h248/codec/text_scanner.h"

namespace mgkit::codec::ber {

namespace {

unsigned octetsFor(size_t v) {
  unsigned n = 1;
  while (v >>= 8) ++n;
  return n;
}

}  // namespace

bool Encoder::fail(U16 code, const char* text) {
  if (!refused_) {
    refused_ = true;
    text::fillError(err_, text::Failure{code, text, 0});
  }
  return false;
}

bool Encoder::refuse(const char* text) { return fail(kNotImplemented, text); }

bool Encoder::tooLong() { return fail(kInsufficientResources, "message over 65535 bytes"); }

namespace {

// The scratch a thread writes its messages in: as large as most messages
// on the wire; a larger one grows it for as long as it is written.
constexpr size_t kScratchBytes = 16384;
thread_local std::string tScratch;

std::string& scratch() {
  if (tScratch.size() != kScratchBytes) {
    tScratch.resize(kScratchBytes);
    tScratch.shrink_to_fit();
  }
  return tScratch;
}

}  // namespace

Writer::Writer(std::string* out) : buf_(scratch()), out_(*out) { out_.clear(); }

void Writer::grow(size_t n) {
  size_t size = buf_.size() * 2;
  while (size - size_ < n) size *= 2;
  buf_.resize(size);
}

void Writer::closeLong(size_t mark, size_t len) {
  const unsigned n = octetsFor(len);
  buf_[mark - 1] = static_cast<char>(0x80 | n);
  if (inlineCount_ < kInlineLongLengths)
    inline_[inlineCount_++] = {mark, n, len};
  else
    long_.push_back({mark, n, len});
  growth_ += n;
}

bool Writer::finish() {
  if (overflow_) return false;
  if (inlineCount_ == 0) {
    out_.assign(buf_.data(), size_);
    return true;
  }
  LongLength* first = inline_;
  LongLength* last = inline_ + inlineCount_;
  if (!long_.empty()) {
    long_.insert(long_.end(), inline_, inline_ + inlineCount_);
    first = long_.data();
    last = first + long_.size();
  }
  room(growth_);
  U8* base = reinterpret_cast<U8*>(&buf_[0]);
  // From the last mark back, each stretch of bytes moves once.
  std::sort(first, last, [](const LongLength& a, const LongLength& b) { return a.mark > b.mark; });
  size_t from = size_, to = size_ + growth_;
  for (const LongLength* l = first; l != last; ++l) {
    const size_t stretch = from - l->mark;
    to -= stretch;
    std::memmove(base + to, base + l->mark, stretch);
    for (unsigned i = 0; i < l->octets; ++i)
      base[to - l->octets + i] = static_cast<U8>(l->len >> (8 * (l->octets - 1 - i)));
    to -= l->octets;
    from = l->mark;
  }
  size_ += growth_;
  out_.assign(buf_.data(), size_);
  return true;
}

void Writer::header(U8 id, size_t len) {
  U8* p = room(2 + sizeof len);
  p[0] = id;
  if (len < 0x80) {
    p[1] = static_cast<U8>(len);
    size_ += 2;
    return;
  }
  const unsigned n = octetsFor(len);
  p[1] = static_cast<U8>(0x80 | n);
  for (unsigned i = 0; i < n; ++i) p[2 + i] = static_cast<U8>(len >> (8 * (n - 1 - i)));
  size_ += 2 + n;
}

void Writer::longUint(U8 id, U32 v) {
  // Shortest two's complement form of a non-negative value: a leading zero
  // octet when the top bit would read as a sign.
  U8 b[5];
  unsigned n = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const U8 octet = static_cast<U8>(v >> shift);
    if (n == 0 && octet == 0 && shift > 0) continue;
    if (n == 0 && (octet & 0x80)) b[n++] = 0;
    b[n++] = octet;
  }
  header(id, n);
  std::memcpy(room(n), b, n);
  size_ += n;
}

void Writer::octets(U8 id, const void* p, size_t n) {
  header(id, n);
  if (n) std::memcpy(room(n), p, n);
  size_ += n;
}

void Writer::bits(U8 id, U32 bits) {
  unsigned count = 0;
  for (unsigned i = 0; i < 32; ++i)
    if (bits & (1u << i)) count = i + 1;
  const unsigned octets = (count + 7) / 8;
  header(id, 1 + octets);
  U8* p = room(1 + octets);
  p[0] = static_cast<U8>(octets * 8 - count);
  for (unsigned o = 0; o < octets; ++o) {
    U8 v = 0;
    for (unsigned i = 0; i < 8; ++i)
      if (bits & (1u << (o * 8 + i))) v |= static_cast<U8>(0x80 >> i);
    p[1 + o] = v;
  }
  size_ += 1 + octets;
}

}  // namespace mgkit::codec::ber
