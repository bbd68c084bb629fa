// Inside the event memory lists (cm_mem.h): the chunks a list carves its
// blocks from, and the carving itself inline, for the kit's own hot paths
// (the codecs build a message from many small blocks). Same result as
// cmGetMem, which the slow path shares whenever the newest chunk has no
// room. Chunks are not zeroed when made or reused: each block is zeroed as
// it is carved, so that only what a list hands out costs a write.
#pragma once

#include <cstddef>
#include <cstring>

#include "mgkit/cm_mem.h"

namespace mgkit {
class EventBudget;
}

struct alignas(std::max_align_t) CmMemBlk {
  CmMemBlk* next;
  Size bytes;                  // the whole chunk, header included
  Size used;                   // bytes of its data handed out, from the start
  mgkit::EventBudget* budget;  // what it counts against besides the region, held; or null
};

namespace mgkit {

inline constexpr Size kMemAlign = alignof(std::max_align_t);

inline constexpr Size memRoundUp(Size n) { return (n + kMemAlign - 1) & ~(kMemAlign - 1); }

// A block of size bytes from memCp in a new chunk, not zeroed; null when
// there is no memory or size is beyond any chunk.
void* carveFromNewChunk(CmMemListCp* memCp, Size size);

// A block of size bytes from memCp, not zeroed: for bytes the caller
// writes whole at once. Carved from the newest chunk when it has room, by
// newChunk(memCp, size) otherwise (carveFromNewChunk, or a caller's own
// that wraps it). Null when there is no memory.
template <class NewChunk>
inline void* getRawMemOr(CmMemListCp* memCp, Size size, NewChunk newChunk) {
  CmMemBlk* blk = memCp->first;
  Size rounded = memRoundUp(size);
  if (blk && size <= rounded && rounded <= blk->bytes - sizeof(CmMemBlk) - blk->used) {
    void* p = reinterpret_cast<unsigned char*>(blk + 1) + blk->used;
    blk->used += rounded;
    memCp->count++;
    return p;
  }
  return newChunk(memCp, size);
}

inline void* getRawMem(CmMemListCp* memCp, Size size) { return getRawMemOr(memCp, size, carveFromNewChunk); }

// A zeroed block of size bytes from memCp, or null when there is no memory.
inline void* getMem(CmMemListCp* memCp, Size size) {
  void* p = getRawMem(memCp, size);
  if (p) std::memset(p, 0, size);
  return p;
}

}  // namespace mgkit
