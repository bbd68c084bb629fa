/* Types of the system services: the opaque message buffer and what a layer
 * task is registered with. The services themselves (ss_msg.h, ss_task.h)
 * stay inside libzlq_mg. C and C++. */
#ifndef MGKIT_SS_TYPES_H
#define MGKIT_SS_TYPES_H

#include "mgkit/gen.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Buffer Buffer;

/* Only region 0 exists; it has MGKIT_POOLS pools. */
#define MGKIT_REGIONS 1
#define MGKIT_POOLS 4

/* What a layer keeps of its own initialisation and of its manager. */
typedef struct TskInit {
  Ent ent;
  Inst inst;
  Region region;
  Pool pool;
  Reason reason;
  Bool cfgDone; /* the first configuration request was taken */
  Bool acnt;
  Bool usta;
  Bool trc;
  U32 dbgMask;
  Txt prntBuf[255];
  ProcId procId; /* own processor */
  Pst lmPst;     /* where confirms to the layer manager go */
  Bool lmBnd;
} TskInit;

typedef S16 (*ActvInit)(Ent ent, Inst inst, Region region, Reason reason);
typedef S16 (*ActvTsk)(Pst* pst, Buffer* mBuf);

#define MGKIT_MAX_STSKS 16 /* system tasks at once */
#define MGKIT_MAX_TTSKS 64 /* layer tasks at once */

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_SS_TYPES_H */
