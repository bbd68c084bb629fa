// Event memory lists: a list holds chunks and hands out zeroed pieces carved
// from the newest one, so that building a structure of many small pieces
// costs one chunk, not one allocation a piece; cmFreeMem releases the
// chunks together, into the thread's chunk cache (cm_mem_cache.h). Chunks
// a list holds count against the region's budget so that SRegInfoShow
// reports what live events hold; cached ones do not. A list started while
// a budget is charged on the thread (event_budget.h) counts its chunks
// against that budget too.
#include "mgkit/cm_mem.h"

#include <cstddef>
#include <cstdint>

#include "mgkit/ss_msg.h"
#include "system/cm_mem_cache.h"
#include "system/cm_mem_chunks.h"
#include "system/event_budget.h"
#include "system/mem_stats.h"

namespace {

using mgkit::kMemAlign;
// A piece over this share of the chunk size gets a chunk of its own, so that
// it neither wastes the rest of the current chunk nor makes a larger one.
constexpr Size kOwnChunkShare = 4;

Size roundUp(Size n) { return mgkit::memRoundUp(n); }

Size room(const CmMemBlk* blk) { return blk->bytes - sizeof(CmMemBlk) - blk->used; }

// Data bytes of the chunks a list carves from: maxBlkSize is the whole
// chunk's size, header included.
Size chunkRoom(const CmMemListCp* memCp) {
  Size bytes = memCp->maxBlkSize > mgkit::kMinChunk ? memCp->maxBlkSize : mgkit::kMinChunk;
  if (bytes > mgkit::kMaxCachedChunk) bytes = mgkit::kMaxCachedChunk;
  return mgkit::chunkBytes(bytes) - sizeof(CmMemBlk);
}

// Gives back to a budget (if any) what a chunk that could not be made
// took from it.
CmMemBlk* refund(mgkit::EventBudget* budget, Size bytes) {
  if (budget) budget->give(bytes);
  return nullptr;
}

// A chunk with room for at least size bytes, nothing handed out yet,
// counted against the region and the budget (when one is given), which it
// holds.
CmMemBlk* newChunk(Size size, mgkit::EventBudget* budget) {
  if (size > SIZE_MAX - sizeof(CmMemBlk) - kMemAlign) return nullptr;
  const Size bytes = mgkit::chunkBytes(sizeof(CmMemBlk) + roundUp(size));
  if (budget && !budget->take(bytes)) return nullptr;
  if (!mgkit::reserveEventBytes(bytes)) return refund(budget, bytes);
  CmMemBlk* blk = mgkit::takeChunk(bytes);
  if (blk == nullptr) {
    mgkit::releaseEventBytes(bytes);
    return refund(budget, bytes);
  }
  if (budget) budget->hold();
  blk->budget = budget;
  return blk;
}

void* carve(CmMemBlk* blk, Size size) {
  void* p = reinterpret_cast<U8*>(blk + 1) + blk->used;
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

namespace mgkit {

void* carveFromNewChunk(CmMemListCp* memCp, Size size) {
  if (size > SIZE_MAX - kMemAlign) return nullptr;
  CmMemBlk* first = memCp->first;
  if (!first || room(first) < roundUp(size)) {
    const Size chunk = chunkRoom(memCp);
    const bool own = size > chunk / kOwnChunkShare;
    // A list's chunks count against the budget of its first.
    CmMemBlk* blk = newChunk(own ? size : chunk, first ? first->budget : mgkit::chargedBudget());
    if (!blk) return nullptr;
    if (own && first)
      linkSecond(memCp, blk);
    else
      linkFirst(memCp, blk);
    first = blk;
  }
  memCp->count++;
  return carve(first, size);
}

}  // namespace mgkit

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
  const Size size = chunkRoom(&probe);
  CmMemBlk* blk = newChunk(evntSize > size ? evntSize : size, mgkit::chargedBudget());
  if (!blk) return RFAILED;
  auto* memCp = static_cast<CmMemListCp*>(carve(blk, evntSize));
  std::memset(memCp, 0, evntSize);
  *memCp = probe;
  linkFirst(memCp, blk);
  memCp->count = 1;  // count tells the pieces held, the event among them
  *ptr = memCp;
  return ROK;
}

extern "C" S16 cmGetMem(Ptr memPtr, Size size, Ptr* allocPtr) {
  if (!memPtr || !allocPtr) return RFAILED;
  *allocPtr = mgkit::getMem(static_cast<CmMemListCp*>(memPtr), size);
  return *allocPtr ? ROK : RFAILED;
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
    const Size bytes = blk->bytes;
    mgkit::EventBudget* budget = blk->budget;
    mgkit::giveChunk(blk);
    mgkit::releaseEventBytes(bytes);
    if (budget) {
      budget->give(bytes);
      budget->drop();
    }
    blk = next;
  }
}
