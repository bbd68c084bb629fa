// Each thread's cache of event memory chunks: a list that frees its chunks
// hands them back here, and the next list the same thread fills takes them
// again, so that a decoded message costs no malloc and no free. Chunk sizes
// go in steps of a half power of two (512, 768, 1024, 1536, ...) up to
// kMaxCachedChunk, so that rounding a size up wastes a third at most; a
// thread keeps at most kCachedChunks of each size and returns them all to
// the heap when it ends.
// Chunks are handed out as they are (not zeroed): whoever carves a block
// zeroes it. No budget is kept here; cm_mem.cpp counts what lists hold.
#pragma once

#include <cstddef>

#include "system/cm_mem_chunks.h"

namespace mgkit {

inline constexpr Size kMinChunk = 512;
inline constexpr Size kMaxCachedChunk = 16384;
inline constexpr unsigned kCachedChunks = 8;

// The whole size, header included, of the chunk that holds at least bytes:
// the next step from kMinChunk up to kMaxCachedChunk, bytes itself above.
Size chunkBytes(Size bytes);

// A chunk of chunkBytes(bytes), its header set and nothing handed out; null
// when the heap has no memory.
CmMemBlk* takeChunk(Size bytes);
// Back to the calling thread's cache, or to the heap when that is full.
void giveChunk(CmMemBlk* blk);

// Chunks the calling thread's cache holds now.
std::size_t cachedChunks();

}  // namespace mgkit
