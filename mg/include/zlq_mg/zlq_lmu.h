/* Management interface of the H.248 user layer (LMU): the block MuMngmt
 * that configures and controls the layer, the event codes of its messages,
 * and the packers and unpackers that carry it between the stack manager and
 * the user layer through the kit's task queues (there is no direct call).
 *
 * Rules:
 * - Results are S16: ROK (0) or the first failure. A packer sets the post's
 *   event and hands the message to SPstTsk; nothing of the caller's block is
 *   kept. An unpacker always releases the message it is given and calls the
 *   handler with a block of its own, valid during the call only.
 * - Only configuration (STGEN, STSSAP) and control are carried; status,
 *   statistics and trace are declared and log that they are not
 *   implemented. C and C++. */
#ifndef ZLQ_LMU_H
#define ZLQ_LMU_H

#include "mgkit/gen.h"
#include "mgkit/ss_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Event codes. */
#define EVTLMUCFGREQ 0x3c
#define EVTLMUSTAREQ 0x40 /* not sent */
#define EVTLMUSTACFM 0x41 /* not sent */
#define EVTLMUSTAIND 0x42 /* not sent */
#define EVTLMUSTSREQ 0x44 /* not sent */
#define EVTLMUSTSCFM 0x45 /* not sent */
#define EVTLMUTRCIND 0x48 /* not sent */
#define EVTLMUCNTRLREQ 0x4c
#define EVTLMUCFGCFM 0x4d
#define EVTLMUCNTRLCFM 0x4e

/* Bind states of a user SAP (0 in an unconfigured slot). */
#define LMU_UNBND 1
#define LMU_BND 2
#define LMU_WAIT_BNDCFM 3

/* General configuration (element STGEN). */
typedef struct muGenCfg {
  U16 nmbSap; /* number of user SAPs */
  Pst sm;     /* post toward the stack manager */
} MuGenCfg;

/* One user SAP (element STSSAP): its slot, the H.248 layer's provider SAP
 * and the post toward the H.248 layer. */
typedef struct muSAPCfg {
  SuId ssapId;
  SpId spId;
  Mem mem;
  ProcId dstProcId;
  Ent dstEnt;
  Inst dstInst;
  Priority dstPrior;
  Route dstRoute;
  Selector selector;
} MuSAP_t;

/* Control: ABND_ENA, AUBND_DIS or ADEL on the SAP hdr.elmId.elmntInst1. */
typedef struct muCntrl {
  DateTime dt; /* not carried */
  U8 action;
  U8 subAction;
  U8 status;
} MuCntrl;

typedef struct muUsta {
  CmAlarm alarm;
  U8 evntParm[8];
} MuUsta;

typedef struct MuSta {
  SuId suId;
  uint32_t dpc;
  S16 congLevel;
} MuSta;

/* Management block; hdr.transId is echoed in the confirm. */
typedef struct muMngmt {
  Header hdr;
  CmStatus cfm;
  union {
    MuGenCfg cfg;
    MuSAP_t sapCfg;
    MuCntrl cntrl;
    MuUsta usta;
    MuSta sta;
  } t;
} MuMngmt;

typedef S16 (*LmuCfgReq)(Pst* pst, MuMngmt* cfg);
typedef S16 (*LmuStaReq)(Pst* pst, MuMngmt* sta);
typedef S16 (*LmuStsReq)(Pst* pst, Action action, MuMngmt* sts);
typedef S16 (*LmuCntrlReq)(Pst* pst, MuMngmt* cntrl);
typedef S16 (*LmuCfgCfm)(Pst* pst, MuMngmt* cfm);
typedef S16 (*LmuCntrlCfm)(Pst* pst, MuMngmt* cfm);
typedef S16 (*LmuStaInd)(Pst* pst, MuMngmt* usta);
typedef S16 (*LmuStaCfm)(Pst* pst, MuMngmt* cfm);
typedef S16 (*LmuStsCfm)(Pst* pst, MuMngmt* cfm);
typedef S16 (*LmuTrcInd)(Pst* pst, MuMngmt* trc);

#ifdef __cplusplus
}
#endif

#endif /* ZLQ_LMU_H */
