// Event memory lists: every block is a zeroed chunk linked into its list,
// all released together by cmFreeMem. Blocks count against the region's
// budget so that SRegInfoShow reports what live events hold.
#include "mgkit/cm_mem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "mem_stats.h"
#include "mgkit/ss_msg.h"

struct alignas(std::max_align_t) CmMemBlk {
  CmMemBlk* next;
  Size bytes;  // the whole chunk, header included
};

namespace {

void* blockData(CmMemBlk* blk) { return blk + 1; }

CmMemBlk* newBlock(Size size) {
  if (size > SIZE_MAX - sizeof(CmMemBlk)) return nullptr;
  Size bytes = sizeof(CmMemBlk) + size;
  if (!mgkit::reserveEventBytes(bytes)) return nullptr;
  auto* blk = static_cast<CmMemBlk*>(std::calloc(1, bytes));
  if (blk == nullptr) {
    mgkit::releaseEventBytes(bytes);
    return nullptr;
  }
  blk->bytes = bytes;
  return blk;
}

void link(CmMemListCp* memCp, CmMemBlk* blk) {
  blk->next = memCp->first;
  memCp->first = blk;
  memCp->count++;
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
  CmMemBlk* blk = newBlock(evntSize);
  if (!blk) return RFAILED;
  auto* memCp = static_cast<CmMemListCp*>(blockData(blk));
  cmInitMemCp(memCp, maxBlkSize, sMem);
  link(memCp, blk);
  *ptr = memCp;
  return ROK;
}

extern "C" S16 cmGetMem(Ptr memPtr, Size size, Ptr* allocPtr) {
  if (!memPtr || !allocPtr) return RFAILED;
  *allocPtr = nullptr;
  CmMemBlk* blk = newBlock(size);
  if (!blk) return RFAILED;
  link(static_cast<CmMemListCp*>(memPtr), blk);
  *allocPtr = blockData(blk);
  return ROK;
}

extern "C" void cmFreeMem(Ptr memPtr) {
  if (!memPtr) return;
  auto* memCp = static_cast<CmMemListCp*>(memPtr);
  // The list may live inside one of its own blocks: empty it before freeing.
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
