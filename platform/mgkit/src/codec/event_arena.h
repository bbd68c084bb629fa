// The memory of a decoded message: the message event, whose own memory
// list (cm_mem_chunks.h) holds every record below it, for both decoders;
// and the binary decoder's typed view of that list. Blocks are zeroed and
// aligned for any record; a string copy is not zeroed first, as it is
// written whole.
#pragma once

#include <cstddef>
#include <cstring>

#include "cm_mem_chunks.h"
#include "mgkit/mgco.h"
#include "mgkit/tkn.h"

namespace mgkit::codec {

// A new zeroed message event for a message of wireBytes whose records take
// about recordBytesPerWireByte for each: its first chunk has room for
// them; a message that needs more gets chunks half as large (most of it is
// in the first). Null when there is no memory.
inline MgMgcoMsg* newMessageEvent(size_t wireBytes, size_t recordBytesPerWireByte) {
  const Size first = wireBytes * recordBytesPerWireByte;  // the chunk sizes bound it
  Ptr p = nullptr;
  if (cmAllocEvnt(sizeof(MgMgcoMsg), first, nullptr, &p) != ROK) return nullptr;
  auto* msg = static_cast<MgMgcoMsg*>(p);
  msg->memCp.maxBlkSize = first / 2;
  return msg;
}

class EventArena {
 public:
  explicit EventArena(CmMemListCp* list) : list_(list) {}

  // Zeroed; null when the memory list is out of memory.
  void* alloc(size_t bytes) { return mgkit::getMem(list_, bytes); }

  template <class T>
  T* make() {
    return static_cast<T*>(alloc(sizeof(T)));
  }

  // An array of n element pointers, each to a fresh zeroed T.
  template <class T>
  T** elements(size_t n) {
    auto** arr = static_cast<T**>(mgkit::getRawMem(list_, sizeof(T*) * n));
    if (!arr) return nullptr;
    auto* items = static_cast<T*>(alloc(sizeof(T) * n));
    if (!items) return nullptr;
    for (size_t i = 0; i < n; ++i) arr[i] = items + i;
    return arr;
  }

  // A copy of n bytes with a NUL after them (not counted).
  U8* copy(const U8* from, size_t n) {
    auto* p = static_cast<U8*>(mgkit::getRawMem(list_, n + 1));
    if (!p) return nullptr;
    if (n) std::memcpy(p, from, n);
    p[n] = 0;
    return p;
  }

 private:
  CmMemListCp* list_;
};

}  // namespace mgkit::codec
