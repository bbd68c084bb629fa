// Field-by-field packing of LMU messages: each step runs only while the
// ones before it succeeded, and the first failure is kept.
#pragma once

#include "mgkit/cm_pack.h"
#include "zlq_mg/zlq_lmu.h"

namespace zlq::lmu {

class Sequence {
 public:
  explicit Sequence(Buffer* mBuf) : mBuf_(mBuf) {}
  S16 result() const { return ret_; }

 protected:
  // Nothing more touches the message after a failure.
  template <typename Fn>
  void run(Fn fn) {
    if (ret_ == ROK) ret_ = fn(mBuf_);
  }

 private:
  Buffer* mBuf_;
  S16 ret_ = ROK;
};

// Prepends fields: the last one packed is the first one in the message.
class Packer : public Sequence {
 public:
  using Sequence::Sequence;
  Packer& u8(U8 v) {
    return step([v](Buffer* m) { return SPkU8(v, m); });
  }
  Packer& u16(U16 v) {
    return step([v](Buffer* m) { return SPkU16(v, m); });
  }
  Packer& s16(S16 v) {
    return step([v](Buffer* m) { return SPkS16(v, m); });
  }
  Packer& mem(Mem v) {
    return step([&v](Buffer* m) { return cmPkMemoryId(&v, m); });
  }
  Packer& status(CmStatus v) {
    return step([&v](Buffer* m) { return cmPkCmStatus(&v, m); });
  }
  Packer& header(Header v) {
    return step([&v](Buffer* m) { return cmPkHeader(&v, m); });
  }

 private:
  template <typename Fn>
  Packer& step(Fn fn) {
    run(fn);
    return *this;
  }
};

// Takes fields from the front of the message.
class Unpacker : public Sequence {
 public:
  using Sequence::Sequence;
  Unpacker& u8(U8& v) {
    return step([&v](Buffer* m) { return SUnpkU8(&v, m); });
  }
  Unpacker& u16(U16& v) {
    return step([&v](Buffer* m) { return SUnpkU16(&v, m); });
  }
  Unpacker& s16(S16& v) {
    return step([&v](Buffer* m) { return SUnpkS16(&v, m); });
  }
  Unpacker& mem(Mem& v) {
    return step([&v](Buffer* m) { return cmUnpkMemoryId(&v, m); });
  }
  Unpacker& status(CmStatus& v) {
    return step([&v](Buffer* m) { return cmUnpkCmStatus(&v, m); });
  }
  Unpacker& header(Header& v) {
    return step([&v](Buffer* m) { return cmUnpkHeader(&v, m); });
  }

 private:
  template <typename Fn>
  Unpacker& step(Fn fn) {
    run(fn);
    return *this;
  }
};

}  // namespace zlq::lmu
