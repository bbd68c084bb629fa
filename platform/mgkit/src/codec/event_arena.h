// Zeroed storage for a decoded message, carved from a few large blocks of
// the message's own memory list rather than one block per record: a decoder
// makes dozens of small records per message, and the list frees them all at
// once anyway.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

#include "mgkit/cm_mem.h"
#include "mgkit/tkn.h"

namespace mgkit::codec {

class EventArena {
 public:
  // Blocks taken from the memory list; a request larger than a quarter of
  // one gets a block of its own so that little is wasted.
  static constexpr size_t kBlockBytes = 4096;

  explicit EventArena(CmMemListCp* list) : list_(list) {}
  // Starts with a zeroed region the caller already took from the list.
  EventArena(CmMemListCp* list, void* first, size_t bytes)
      : list_(list), next_(static_cast<unsigned char*>(first)), left_(bytes) {}

  // Zeroed, aligned for any record; null when the memory list is out of
  // memory.
  void* alloc(size_t bytes) {
    bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (bytes > kBlockBytes / 4) return fresh(bytes);
    if (bytes > left_) {
      next_ = static_cast<unsigned char*>(fresh(kBlockBytes));
      if (!next_) return nullptr;
      left_ = kBlockBytes;
    }
    void* p = next_;
    next_ += bytes;
    left_ -= bytes;
    return p;
  }

  template <class T>
  T* make() {
    return static_cast<T*>(alloc(sizeof(T)));
  }

  // An array of n element pointers, each to a fresh zeroed T.
  template <class T>
  T** elements(size_t n) {
    auto** arr = static_cast<T**>(alloc(sizeof(T*) * n));
    if (!arr) return nullptr;
    auto* items = static_cast<T*>(alloc(sizeof(T) * n));
    if (!items) return nullptr;
    for (size_t i = 0; i < n; ++i) arr[i] = items + i;
    return arr;
  }

  // A copy of n bytes with a NUL after them (not counted).
  U8* copy(const U8* from, size_t n) {
    auto* p = static_cast<U8*>(alloc(n + 1));
    if (p && n) std::memcpy(p, from, n);
    return p;
  }

 private:
  static constexpr size_t kAlign = alignof(std::max_align_t);

  void* fresh(size_t bytes) {
    Ptr p = nullptr;
    if (cmGetMem(list_, bytes, &p) != ROK) return nullptr;
    return p;
  }

  CmMemListCp* list_;
  unsigned char* next_ = nullptr;
  size_t left_ = 0;
};

}  // namespace mgkit::codec
