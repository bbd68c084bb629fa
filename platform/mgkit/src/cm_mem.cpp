// Event memory lists: every block is a calloc'ed chunk linked into its list,
// all released together by cmFreeMem.
#include <mgkit/cm_mem.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

struct alignas(std::max_align_t) CmMemBlk {
  CmMemBlk* next;
};

namespace {

void* blockData(CmMemBlk* blk) { return blk + 1; }

CmMemBlk* newBlock(Size size) {
  if (size > SIZE_MAX - sizeof(CmMemBlk)) return nullptr;
  return static_cast<CmMemBlk*>(std::calloc(1, sizeof(CmMemBlk) + size));
}

void link(CmMemListCp* memCp, CmMemBlk* blk) {
  blk->next = memCp->first;
  memCp->first = blk;
  memCp->count++;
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
  if (evntSize < sizeof(CmMemListCp)) return RFAILED;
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
    std::free(blk);
    blk = next;
  }
}
