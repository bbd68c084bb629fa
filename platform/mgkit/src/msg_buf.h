// Inside of a message buffer, and an owner that frees it.
#pragma once

#include <deque>
#include <memory>

#include "mgkit/ss_msg.h"

struct Buffer {
  Region region;
  Pool pool;
  std::deque<Data> bytes;  // front is what the next unpack reads
};

namespace mgkit {

struct BufferFree {
  void operator()(Buffer *b) const { SPutMsg(b); }
};
using BufferPtr = std::unique_ptr<Buffer, BufferFree>;

}  // namespace mgkit
