/* Event memory: a memory list owns every block allocated from it and frees
 * them all at once; blocks are carved from chunks of about maxBlkSize bytes
 * (a larger block gets a chunk of its own). An event structure starts with
 * its own CmMemListCp, so cmFreeMem(event) releases the structure and
 * everything hanging below it. Blocks are zeroed and aligned for any type.
 * A list is used by one thread at a time. C and C++.
 * Errors: ROK on success, RFAILED on bad arguments or no memory. */
#ifndef MGKIT_CM_MEM_H
#define MGKIT_CM_MEM_H

#include "mgkit/gen.h"

#ifdef __cplusplus
extern "C" {
#endif

struct CmMemBlk; /* private block header */

typedef struct CmMemListCp {
  struct CmMemBlk* first; /* newest block first */
  Size count;             /* blocks held */
  Size maxBlkSize;        /* size of the chunks the list carves blocks from */
  Mem sMem;
} CmMemListCp;

/* Prepares a list embedded in a caller-owned structure. */
void cmInitMemCp(CmMemListCp* memCp, Size maxBlkSize, Mem* sMem);

/* Allocates a zeroed event of evntSize bytes (at least a CmMemListCp) whose
 * first member is its own memory list; the event is a block of that list. */
S16 cmAllocEvnt(Size evntSize, Size maxBlkSize, Mem* sMem, Ptr* ptr);

/* Allocates a zeroed block of size bytes from the list at memPtr. */
S16 cmGetMem(Ptr memPtr, Size size, Ptr* allocPtr);

/* Frees every block of the list that starts the structure at memPtr; when
 * that structure is itself one of them (cmAllocEvnt) it is gone too,
 * otherwise the list is left empty and usable. Null is ignored. */
void cmFreeMem(Ptr memPtr);

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_CM_MEM_H */
