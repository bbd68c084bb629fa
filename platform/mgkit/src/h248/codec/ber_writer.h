// Writing BER (X.690) in the form a strict reader accepts: definite
// lengths in their shortest form, integers in their shortest form, bit
// strings without trailing zero bits. Constructed elements are opened and
// closed; closing one writes its length in front of its content.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "h248/codec/mgco_codec.h"
#include "mgkit/mgco.h"

namespace mgkit::codec::ber {

// Identifier octets of the elements H.248.1 uses (all tags below 31).
constexpr U8 ctx(unsigned n) { return static_cast<U8>(0x80 | n); }
constexpr U8 ctxCons(unsigned n) { return static_cast<U8>(0xA0 | n); }
constexpr U8 kSequenceId = 0x30;
constexpr U8 kOctetStringId = 0x04;
constexpr U8 kEnumeratedId = 0x0A;

// Writes into the thread's scratch buffer, sized ahead of what it writes,
// and finish() copies the result into the string it is given: one
// allocation of the right size for the caller. A constructed element gets
// one length octet when opened; one whose content turns out longer than
// 127 octets needs more, and they are made room for once, by finish().
class Writer {
 public:
  explicit Writer(std::string* out);

  // Starts a constructed element; the mark closes it.
  size_t open(U8 id) {
    U8* p = room(2);
    p[0] = id;
    p[1] = 0;
    size_ += 2;
    if (depth_ < kMaxDepth) growthAtOpen_[depth_] = growth_;
    else overflow_ = true;
    ++depth_;
    return size_;
  }
  void close(size_t mark) {
    // The content includes the long lengths of the elements inside it.
    const size_t inner = --depth_ < kMaxDepth ? growth_ - growthAtOpen_[depth_] : 0;
    const size_t len = size_ - mark + inner;
    if (len >= 0x80) return closeLong(mark, len);
    buf_[mark - 1] = static_cast<char>(len);
  }

  void uint(U8 id, U32 v) {
    if (v >= 0x80) return longUint(id, v);
    U8* p = room(3);
    p[0] = id;
    p[1] = 1;
    p[2] = static_cast<U8>(v);
    size_ += 3;
  }
  void octets(U8 id, const void* p, size_t n);
  void string(U8 id, const TknStrOSXL& s) { octets(id, s.val, s.val ? s.len : 0); }
  void null(U8 id) { header(id, 0); }
  void boolean(U8 id, bool v) {
    header(id, 1);
    *room(1) = v ? 0xFF : 0;
    ++size_;
  }
  // Named bits 0 .. 31, bit 0 first.
  void bits(U8 id, U32 bits);
  // Whole elements written before, as their bytes.
  void raw(const void* p, size_t n) {
    std::memcpy(room(n), p, n);
    size_ += n;
  }
  // Bytes written so far, and where one of them stands (until the next write).
  size_t written() const { return size_; }
  const U8* at(size_t pos) const { return reinterpret_cast<const U8*>(buf_.data()) + pos; }

  // Copies what was written into the string; false when elements nested
  // deeper than a writer follows.
  bool finish();

 private:
  // Constructed elements open at once; the syntax nests far less deep.
  static constexpr size_t kMaxDepth = 64;
  // Length octets still to make room for at a mark.
  struct LongLength {
    size_t mark;
    unsigned octets;
    size_t len;
  };

  U8* room(size_t n) {
    if (buf_.size() - size_ < n) grow(n);
    return reinterpret_cast<U8*>(&buf_[0]) + size_;
  }
  void grow(size_t n);
  void header(U8 id, size_t len);
  void closeLong(size_t mark, size_t len);
  void longUint(U8 id, U32 v);

  std::string& buf_;  // the thread's scratch
  std::string& out_;
  size_t size_ = 0;
  size_t growth_ = 0;  // octets the long lengths add
  size_t growthAtOpen_[kMaxDepth];
  size_t depth_ = 0;
  bool overflow_ = false;
  // Most messages have a few long lengths; more go to the vector.
  static constexpr size_t kInlineLongLengths = 32;
  LongLength inline_[kInlineLongLengths];
  size_t inlineCount_ = 0;
  std::vector<LongLength> long_;
};

// An encoder's state: the writer and the first refusal.
class Encoder {
 public:
  Encoder(std::string* out, CodecError* err) : w(out), err_(err) {}

  // Records why the records cannot be written; always false.
  bool refuse(const char* text);
  // Refuses what only version 2 has in a version 1 message (version_rules.h).
  bool needVersion2(const char* what) { return version >= 2 || refuse(what); }
  // The same for an encoding past the most a message may hold (510).
  bool tooLong();
  bool ok() const { return !refused_; }

  Writer w;
  // The version of the message written.
  U8 version = 2;

  // "Not Implemented": the records hold something the binary form cannot.
  static constexpr U16 kNoBinaryForm = 501;
  // "Insufficient resources": the message would be longer than a reader takes.
  static constexpr U16 kTooLong = 510;

 private:
  bool fail(U16 code, const char* text);

  CodecError* err_;
  bool refused_ = false;
};

// A constructed element for as long as it lives.
class Scope {
 public:
  Scope(Writer& w, U8 id) : w_(w), mark_(w.open(id)) {}
  ~Scope() { w_.close(mark_); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  Writer& w_;
  size_t mark_;
};

}  // namespace mgkit::codec::ber
