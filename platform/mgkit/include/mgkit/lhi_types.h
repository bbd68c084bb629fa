/* Records of the TCP/UDP convergence layer's management (ENTHI): the block
 * HiMngmt and the event, state, alarm and trace codes. The layer's
 * requests and packers (lhi.h) stay inside libzlq_mg. C and C++. */
#ifndef MGKIT_LHI_TYPES_H
#define MGKIT_LHI_TYPES_H

#include "mgkit/gen.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Message events of the interface. */
#define EVTLHICFGREQ 1
#define EVTLHISTSREQ 2
#define EVTLHICNTRLREQ 3
#define EVTLHISTAREQ 4
#define EVTLHICFGCFM 5
#define EVTLHISTSCFM 6
#define EVTLHICNTRLCFM 7
#define EVTLHISTACFM 8
#define EVTLHISTAIND 9
#define EVTLHITRCIND 10

/* SAP states in a status confirm. */
#define HI_ST_UBND 1
#define HI_ST_BND 2

/* Alarm events of the layer. */
#define LHI_EVENT_BNDREQ 257
#define LHI_EVENT_UBNDREQ 258

/* Trace events. */
#define LHI_TRC_EVT_TX 1
#define LHI_TRC_EVT_RX 2

typedef struct HiGenCfg {
  U16 numSaps;
  U32 numCons;
  U32 numFdsPerSet;
  U16 numFdBins;
  U8 numClToAccept;
  Bool permTsk;
  U8 schdTmrVal;
  U16 selTimeout;
  U16 numRawMsgsToRead;
  U16 numUdpMsgsToRead;
  U32 poolStrtThr;
  U32 poolDropThr;
  U32 poolStopThr;
  U16 timeRes;
  Pst lmPst; /* where confirms and alarms go; selector 0 or 1 */
} HiGenCfg;

typedef struct HiSapCfg {
  SpId spId; /* 0 .. numSaps - 1 */
  Selector uiSel;
  Mem mem;
  Prior prior;
  Route route;
  U32 txqCongStrtLim;
  U32 txqCongDropLim;
  U32 txqCongStopLim;
} HiSapCfg;

typedef struct HiCntrl {
  DateTime dt;
  U8 action;    /* AENA, ADISIMM, ADEL, ASHUTDOWN */
  U8 subAction; /* SAELMNT, SAUSTA, SATRC, SADBG */
} HiCntrl;

typedef struct HiSapSta {
  SpId spId;
  U8 state; /* HI_ST_UBND, HI_ST_BND */
} HiSapSta;

typedef struct HiSsta {
  DateTime dt;
  HiSapSta sapSta;
} HiSsta;

typedef struct HiSts {
  DateTime dt;
  SpId sapId;
  U32 numCons;
  U32 numTxMsg;
  U32 numRxMsg;
  U32 numTxBytes;
  U32 numRxBytes;
  U32 numRxDropped; /* datagrams the system dropped before they were read: a receive buffer full */
} HiSts;

typedef struct HiUsta {
  CmAlarm alarm;
  SpId spId;
} HiUsta;

typedef struct HiTrc {
  DateTime dt;
  U16 evnt; /* LHI_TRC_EVT_TX, LHI_TRC_EVT_RX */
  SpId sapId;
} HiTrc;

typedef struct HiMngmt {
  Header hdr;
  CmStatus cfm;
  union {
    union {
      HiGenCfg hiGen; /* STGEN */
      HiSapCfg hiSap; /* STTSAP */
    } cfg;
    HiCntrl cntrl;
    HiSsta ssta;
    HiSts sts;
    HiUsta usta;
    HiTrc trc;
  } t;
} HiMngmt;

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_LHI_TYPES_H */
