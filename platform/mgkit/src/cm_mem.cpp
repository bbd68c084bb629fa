// Event memory lists: a list holds chunks and hands out zeroed pieces carved
// from the newest one, so that building a structure of many small pieces
// costs one allocation per chunk, not one per piece; cmFreeMem releases the
// chunks together. Chunks count against the region's budget so that
// SRegInfoShow reports what live events hold.
#include "mgkit/cm_mem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cm_mem_chunks.h"
#include "mem_stats.h"
#include "mgkit/ss_msg.h"

namespace {

using mgkit::kMemAlign;
// Chunk size of a list made with a smaller block size (or none).
constexpr Size kMinChunk = 512;
// A piece over this share of the chunk size gets a chunk of its own, so that
// it neither wastes the rest of the current chunk nor makes a larger one.
constexpr Size kOwnChunkShare = 4;

Size roundUp(Size n) { return mgkit::memRoundUp(n); }

U8* data(CmMemBlk* blk) { return reinterpret_cast<U8*>(blk + 1); }
Size room(const CmMemBlk* blk) { return blk->bytes - sizeof(CmMemBlk) - blk->used; }

Size chunkSize(const CmMemListCp* memCp) {
  return memCp->maxBlkSize > kMinChunk ? roundUp(memCp->maxBlkSize) : kMinChunk;
}

// A chunk with room for at least size bytes, nothing handed out yet.
CmMemBlk* newChunk(Size size) {
  if (size > SIZE_MAX - sizeof(CmMemBlk) - kMemAlign) return nullptr;
  Size bytes = sizeof(CmMemBlk) + roundUp(size);
  if (!mgkit::reserveEventBytes(bytes)) return nullptr;
  // Zeroed whole: the blocks carved from it need no zeroing of their own.
  auto* blk = static_cast<CmMemBlk*>(std::calloc(1, bytes));
  if (blk == nullptr) {
    mgkit::releaseEventBytes(bytes);
    return nullptr;
  }
  blk->next = nullptr;
  blk->bytes = bytes;
  blk->used = 0;
  return blk;
}

void* carve(CmMemBlk* blk, Size size) {
  void* p = data(blk) + blk->used;
  blk->used += roundUp(size);
  return p;
}

// The newest chunk stays first: the one pieces are carved from.
void linkFirst(CmMemListCp* memCp, CmMemBlk* blk) {
  blk->next = memCp->first;
  memCp->first = blk;
}

void linkSecond(CmMemListCp* memCp, CmMemBlk* blk) {
  blk->next = memCp->first->next;
  memCp->first->next = blk;
}

bool validMem(const Mem* mem) {
  return mem == nullptr || (mem->region < MGKIT_REGIONS && mem->pool < MGKIT_POOLS);
}

}  // namespace

extern "C" void cmInitMemCp(CmMemListCp* memCp, Size maxBlkSize, Mem* sMem) {
  if (!memCp) return;
  memCp->first = nullptr;
  memCp->count = 0;
  memCp->maxBlkSize = maxBlkSize;
  memCp->sMem = sMem ? *sMem : Mem{0, 0};
}

extern "C" S16 cmAllocEvnt(Size evntSize, Size maxBlkSize, Mem* sMem, Ptr* ptr) {
  if (!ptr) return RFAILED;
  *ptr = nullptr;
  if (evntSize < sizeof(CmMemListCp) || !validMem(sMem)) return RFAILED;
  CmMemListCp probe{};
  cmInitMemCp(&probe, maxBlkSize, sMem);
  Size size = chunkSize(&probe);
  CmMemBlk* blk = newChunk(evntSize > size ? evntSize : size);
  if (!blk) return RFAILED;
  auto* memCp = static_cast<CmMemListCp*>(carve(blk, evntSize));
  *memCp = probe;
  linkFirst(memCp, blk);
  memCp->count = 1;  // count tells the pieces held, the event among them
  *ptr = memCp;
  return ROK;
}

extern "C" S16 cmGetMem(Ptr memPtr, Size size, Ptr* allocPtr) {
  if (!memPtr || !allocPtr) return RFAILED;
  *allocPtr = nullptr;
  auto* memCp = static_cast<CmMemListCp*>(memPtr);
  if (size > SIZE_MAX - kMemAlign) return RFAILED;
  CmMemBlk* first = memCp->first;
  if (!first || room(first) < roundUp(size)) {
    Size chunk = chunkSize(memCp);
    bool own = size > chunk / kOwnChunkShare;
    CmMemBlk* blk = newChunk(own ? size : chunk);
    if (!blk) return RFAILED;
    if (own && first)
      linkSecond(memCp, blk);
    else
      linkFirst(memCp, blk);
    first = blk;
  }
  *allocPtr = carve(first, size);
  memCp->count++;
  return ROK;
}

extern "C" void cmFreeMem(Ptr memPtr) {
  if (!memPtr) return;
  auto* memCp = static_cast<CmMemListCp*>(memPtr);
  // The list may live inside one of its own chunks: empty it before freeing.
  CmMemBlk* blk = memCp->first;
  memCp->first = nullptr;
  memCp->count = 0;
  while (blk) {
    CmMemBlk* next = blk->next;
    Size bytes = blk->bytes;
    std::free(blk);
    mgkit::releaseEventBytes(bytes);
    blk = next;
  }
}
