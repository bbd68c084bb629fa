// Event memory lists: an event and the pieces hung from it, freed together.
#include "mgkit/cm_mem.h"

#include <cstdlib>
#include <cstring>

#include "mem_stats.h"
#include "mgkit/ss_msg.h"

// Header of one block carved into pieces; the pieces follow it.
struct CmMemBlk {
  CmMemBlk *next;
  Size size;  // bytes after the header
  Size used;
};

namespace {

constexpr Size kAlign = alignof(std::max_align_t);
constexpr Size roundUp(Size n) { return (n + kAlign - 1) / kAlign * kAlign; }
constexpr Size kBlkHeader = roundUp(sizeof(CmMemBlk));

// Event memory is plain C memory: callers of the C interface free it
// through cmFreeMem only, never with delete.
void *allocZeroed(Size bytes) {
  if (!mgkit::reserveEventBytes(bytes)) return nullptr;
  void *p = std::calloc(1, bytes);
  if (p == nullptr) mgkit::releaseEventBytes(bytes);
  return p;
}

void freeCounted(void *p, Size bytes) {
  std::free(p);
  mgkit::releaseEventBytes(bytes);
}

// Every event's own size is kept just before it.
constexpr Size kEvntHeader = roundUp(sizeof(Size));

}  // namespace

extern "C" {

S16 cmAllocEvnt(Size evntSize, Size maxBlkSize, Mem *mem, Ptr *evnt) {
  if (evnt == nullptr) return RFAILED;
  *evnt = nullptr;
  if (mem == nullptr || evntSize < sizeof(CmMemListCp) || maxBlkSize == 0) return RFAILED;
  if (mem->region >= MGKIT_REGIONS || mem->pool >= MGKIT_POOLS) return RFAILED;
  auto *raw = static_cast<unsigned char *>(allocZeroed(kEvntHeader + evntSize));
  if (raw == nullptr) return RFAILED;
  std::memcpy(raw, &evntSize, sizeof evntSize);
  auto *cp = reinterpret_cast<CmMemListCp *>(raw + kEvntHeader);
  cp->blocks = nullptr;
  cp->maxBlkSize = maxBlkSize;
  cp->mem = *mem;
  *evnt = cp;
  return ROK;
}

S16 cmGetMem(Ptr memCp, Size size, Ptr *ptr) {
  if (ptr == nullptr) return RFAILED;
  *ptr = nullptr;
  auto *cp = static_cast<CmMemListCp *>(memCp);
  if (cp == nullptr || size == 0 || size > cp->maxBlkSize) return RFAILED;
  Size need = roundUp(size);
  CmMemBlk *blk = cp->blocks;
  if (blk == nullptr || blk->size - blk->used < need) {
    Size blkSize = roundUp(cp->maxBlkSize);
    blk = static_cast<CmMemBlk *>(allocZeroed(kBlkHeader + blkSize));
    if (blk == nullptr) return RFAILED;
    blk->size = blkSize;
    blk->used = 0;
    blk->next = cp->blocks;
    cp->blocks = blk;
  }
  *ptr = reinterpret_cast<unsigned char *>(blk) + kBlkHeader + blk->used;
  blk->used += need;
  return ROK;
}

void cmFreeMem(Ptr memCp) {
  auto *cp = static_cast<CmMemListCp *>(memCp);
  if (cp == nullptr) return;
  for (CmMemBlk *blk = cp->blocks; blk != nullptr;) {
    CmMemBlk *next = blk->next;
    freeCounted(blk, kBlkHeader + blk->size);
    blk = next;
  }
  auto *raw = reinterpret_cast<unsigned char *>(cp) - kEvntHeader;
  Size evntSize = 0;
  std::memcpy(&evntSize, raw, sizeof evntSize);
  freeCounted(raw, kEvntHeader + evntSize);
}

}  // extern "C"
