// Writing BER (X.690) in the form a strict reader accepts: definite
// lengths in their shortest form, integers in their shortest form, bit
// strings without trailing zero bits. Constructed elements are opened and
// closed; closing one writes its length in front of its content.
#pragma once

#include <cstddef>
#include <string>

#include "codec/mgco_codec.h"
#include "mgkit/mgco.h"

namespace mgkit::codec::ber {

// Identifier octets of the elements H.248.1 uses (all tags below 31).
constexpr U8 ctx(unsigned n) { return static_cast<U8>(0x80 | n); }
constexpr U8 ctxCons(unsigned n) { return static_cast<U8>(0xA0 | n); }
constexpr U8 kSequenceId = 0x30;
constexpr U8 kOctetStringId = 0x04;
constexpr U8 kEnumeratedId = 0x0A;

class Writer {
 public:
  explicit Writer(std::string* out) : out_(*out) {}

  // Starts a constructed element; the mark closes it.
  size_t open(U8 id) {
    out_.push_back(static_cast<char>(id));
    out_.push_back(0);
    return out_.size();
  }
  void close(size_t mark);

  void uint(U8 id, U32 v);
  void octets(U8 id, const void* p, size_t n);
  void string(U8 id, const TknStrOSXL& s) { octets(id, s.val, s.val ? s.len : 0); }
  void null(U8 id) { header(id, 0); }
  void boolean(U8 id, bool v) {
    header(id, 1);
    out_.push_back(v ? static_cast<char>(0xFF) : 0);
  }
  // Named bits 0 .. 31, bit 0 first.
  void bits(U8 id, U32 bits);

 private:
  void header(U8 id, size_t len);

  std::string& out_;
};

// An encoder's state: the writer and the first refusal.
class Encoder {
 public:
  Encoder(std::string* out, CodecError* err) : w(out), err_(err) {}

  // Records why the records cannot be written; always false.
  bool refuse(const char* text) {
    if (!refused_) {
      refused_ = true;
      err_->code = kNoBinaryForm;
      err_->text = text;
    }
    return false;
  }
  bool ok() const { return !refused_; }

  Writer w;
  U8 version = 1;

  // "Not Implemented": the records hold something the binary form cannot.
  static constexpr U16 kNoBinaryForm = 501;

 private:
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
