// Inside the event memory lists (cm_mem.h): the chunks a list carves its
// blocks from, and the carving itself inline, for the kit's own hot paths
// (the codecs build a message from many small blocks). Same result as
// cmGetMem, which takes over whenever the newest chunk has no room.
#pragma once

#include <cstddef>

#include "mgkit/cm_mem.h"

struct alignas(std::max_align_t) CmMemBlk {
  CmMemBlk* next;
  Size bytes;  // the whole chunk, header included
  Size used;   // bytes of its data handed out, from the start
};

namespace mgkit {

inline constexpr Size kMemAlign = alignof(std::max_align_t);

inline constexpr Size memRoundUp(Size n) { return (n + kMemAlign - 1) & ~(kMemAlign - 1); }

// A zeroed block of size bytes from memCp, or null when there is no memory.
inline void* getMem(CmMemListCp* memCp, Size size) {
  CmMemBlk* blk = memCp->first;
  Size rounded = memRoundUp(size);
  if (blk && size <= rounded && rounded <= blk->bytes - sizeof(CmMemBlk) - blk->used) {
    void* p = reinterpret_cast<unsigned char*>(blk + 1) + blk->used;
    blk->used += rounded;
    memCp->count++;
    return p;  // chunks are zeroed when made
  }
  Ptr p = nullptr;
  return cmGetMem(memCp, size, &p) == ROK ? p : nullptr;
}

}  // namespace mgkit
