// The memory of a decoded message: the message event, whose own memory
// list (system/cm_mem_chunks.h) holds every record below it, for both decoders;
// and the decoders' view of that list, which bounds what one message may
// take. Blocks are zeroed and aligned for any record; a string copy is not
// zeroed first, as it is written whole.
#pragma once

#include <cstddef>
#include <cstring>

#include "mgkit/mgco.h"
#include "mgkit/tkn.h"
#include "system/cm_mem_chunks.h"

namespace mgkit::codec {

// The memory the records of one message may hold (the chunks of its list):
// 96 bytes a byte of the message beyond 16 KiB, plus the record of each
// command it carries (EventArena::allow), never more than kMaxRecordBytes,
// a small share of the region. A command's record (about 600 bytes) is
// large beside its text (S=t1 and a comma: five bytes): without its
// allowance a hundred Subtracts in 627 bytes would be refused. With it every
// command reads however dense, the rest holds under 45 bytes a byte (sixty
// A=$) and the corpora under a third of their bound, and a message is
// refused (510) where it would hold more than the cap (six actions of a
// thousand S=a: 24 KB that would take 4.5 MB) or other records past its
// bytes' share.
inline constexpr size_t kRecordBytesPerWireByte = 96;
inline constexpr size_t kMinRecordBound = 16384;
inline constexpr size_t kMaxRecordBytes = 4u << 20;
inline constexpr size_t recordBound(size_t wireBytes) {
  return wireBytes >= (kMaxRecordBytes - kMinRecordBound) / kRecordBytesPerWireByte
             ? kMaxRecordBytes
             : kMinRecordBound + wireBytes * kRecordBytesPerWireByte;
}

// A new zeroed message event for a message of wireBytes whose records take
// about firstChunkPerWireByte for each: its first chunk has room for them;
// a message that needs more gets chunks half as large (most of it is in
// the first). Null when there is no memory.
inline MgMgcoMsg* newMessageEvent(size_t wireBytes, size_t firstChunkPerWireByte) {
  const Size first = wireBytes * firstChunkPerWireByte;  // the chunk sizes bound it
  Ptr p = nullptr;
  if (cmAllocEvnt(sizeof(MgMgcoMsg), first, nullptr, &p) != ROK) return nullptr;
  auto* msg = static_cast<MgMgcoMsg*>(p);
  msg->memCp.maxBlkSize = first / 2;
  return msg;
}

// Blocks for the records of one message, from its memory list, up to a
// bound on the chunks the list holds: checked when a chunk is added, so
// that a block carved from one it has costs nothing more.
class EventArena {
 public:
  EventArena(CmMemListCp* list, size_t bound) : list_(list), left_(bound), granted_(bound) {
    for (const CmMemBlk* blk = list->first; blk; blk = blk->next) take(blk->bytes);
  }

  // Raises the bound by bytes (the record of a command read), up to
  // kMaxRecordBytes in all.
  void allow(size_t bytes) {
    if (granted_ >= kMaxRecordBytes) return;
    if (bytes > kMaxRecordBytes - granted_) bytes = kMaxRecordBytes - granted_;
    granted_ += bytes;
    left_ += bytes;
  }

  // Not zeroed: for bytes written whole at once. Null past the bound (see
  // overBound) or when the list is out of memory.
  void* raw(size_t bytes) {
    return mgkit::getRawMemOr(list_, bytes,
                              [this](CmMemListCp* list, Size size) { return grow(list, size); });
  }
  // Zeroed.
  void* alloc(size_t bytes) {
    void* p = raw(bytes);
    return p ? std::memset(p, 0, bytes) : nullptr;
  }
  // Whether the last failure was the bound, not the memory.
  bool overBound() const { return over_; }

  // An array of n element pointers, each to a fresh zeroed T.
  template <class T>
  T** elements(size_t n) {
    auto** arr = static_cast<T**>(raw(sizeof(T*) * n));
    if (!arr) return nullptr;
    auto* items = static_cast<T*>(alloc(sizeof(T) * n));
    if (!items) return nullptr;
    for (size_t i = 0; i < n; ++i) arr[i] = items + i;
    return arr;
  }

  // A copy of n bytes with a NUL after them (not counted).
  U8* copy(const U8* from, size_t n) {
    auto* p = static_cast<U8*>(raw(n + 1));
    if (!p) return nullptr;
    if (n) std::memcpy(p, from, n);
    p[n] = 0;
    return p;
  }

 private:
  bool take(size_t bytes) {
    if (bytes > left_) {
      over_ = true;
      left_ = 0;
      return false;
    }
    left_ -= bytes;
    return true;
  }
  // A block in a new chunk, counted against the bound (the chunk stays in
  // the list, freed with the message, when it is over).
  void* grow(CmMemListCp* list, Size size) {
    if (over_) return nullptr;
    const CmMemBlk* newest = list->first;
    void* p = mgkit::carveFromNewChunk(list, size);
    if (p == nullptr) return nullptr;
    // A block larger than the chunks gets one of its own, second in the list.
    const CmMemBlk* made = list->first != newest ? list->first : list->first->next;
    return take(made->bytes) ? p : nullptr;
  }

  CmMemListCp* list_;
  size_t left_;
  size_t granted_;  // the bound with its allowances
  bool over_ = false;
};

}  // namespace mgkit::codec
