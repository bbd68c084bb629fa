/* Event memory: a structure together with everything hung from it, freed in
 * one call.
 *
 * Rules: cmAllocEvnt gives a zeroed event of evntSize bytes whose first
 * member must be a CmMemListCp; cmGetMem carves zeroed pieces of at most
 * the list's block size from blocks the list owns; cmFreeMem(event) frees
 * the pieces and the event itself. Pieces are never freed one by one.
 * Results are S16, ROK or RFAILED. C and C++. */
#ifndef MGKIT_CM_MEM_H
#define MGKIT_CM_MEM_H

#include "mgkit/gen.h"

#ifdef __cplusplus
extern "C" {
#endif

struct CmMemBlk;

/* Control point of a memory list; lives at the start of its event. */
typedef struct CmMemListCp {
  struct CmMemBlk *blocks; /* owned, newest first */
  Size maxBlkSize;
  Mem mem;
} CmMemListCp;

S16 cmAllocEvnt(Size evntSize, Size maxBlkSize, Mem *mem, Ptr *evnt);
S16 cmGetMem(Ptr memCp, Size size, Ptr *ptr);
void cmFreeMem(Ptr memCp);

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_CM_MEM_H */
