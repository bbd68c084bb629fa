// Runs pack or unpack steps on one message in turn and keeps the first
// failure; after a failure no step touches the message.
#pragma once

#include "mgkit/ss_msg.h"

namespace mgkit {

class Steps {
 public:
  explicit Steps(Buffer* mBuf) : mBuf_(mBuf) {}
  template <typename Fn, typename T>
  Steps& operator()(Fn fn, T val) {
    if (ret_ == ROK) ret_ = fn(val, mBuf_);
    return *this;
  }
  S16 result() const { return ret_; }

 private:
  Buffer* mBuf_;
  S16 ret_ = ROK;
};

}  // namespace mgkit
