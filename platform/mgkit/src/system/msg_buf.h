// Inside of a message buffer, and an owner that frees it.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "mgkit/ss_msg.h"

namespace mgkit {
using Release = void (*)(void*);
using Attached = std::unique_ptr<void, Release>;
}  // namespace mgkit

struct Buffer {
  Region region;
  Pool pool;
  std::deque<Data> bytes;                 // front is what the next unpack reads
  std::size_t charged = 0;                // region bytes held, given back when freed
  std::vector<mgkit::Attached> attached;  // structures the message owns (see packOwned)
};

namespace mgkit {

struct BufferFree {
  void operator()(Buffer* b) const { SPutMsg(b); }
};
using BufferPtr = std::unique_ptr<Buffer, BufferFree>;

// Packs a reference to ptr; from ROK on the message owns ptr and frees it
// with release unless unpackOwned hands it out first. On failure the
// caller keeps ptr.
S16 packOwned(Buffer* mBuf, void* ptr, Release release);
// Takes a reference packed by packOwned from the front and hands its
// structure to the caller. RFAILED (message unchanged) when the front
// names nothing this message owns.
S16 unpackOwned(Buffer* mBuf, void** ptr);

}  // namespace mgkit
