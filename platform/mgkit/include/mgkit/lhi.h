/* Layer management of the TCP/UDP convergence layer (ENTHI): the block
 * HiMngmt, the event codes of its messages, the layer's request functions
 * and the packers that carry blocks through task queues.
 *
 * Control, status and statistics requests of element STTSAP name the SAP
 * in hdr.elmId.elmntInst1.
 *
 * Rules: every function takes the caller's post and block and copies what
 * it needs; results are S16, ROK or the first failure. A packer always
 * takes nothing but the message it builds itself and posts it. An unpacker
 * frees the message it is given (also on failure) and calls the handler
 * only when the whole block came out. Confirms and alarms go to the layer's
 * manager post (HiGenCfg.lmPst) and reach the SmMiLhi handlers that the
 * application provides, by message (selector 0) or direct call (1).
 * C and C++. */
#ifndef MGKIT_LHI_H
#define MGKIT_LHI_H

#include "mgkit/gen.h"
#include "mgkit/ss_msg.h"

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

/* The layer's requests, handled on the caller's thread. */
S16 HiMiLhiCfgReq(Pst* pst, HiMngmt* cfg);
S16 HiMiLhiStsReq(Pst* pst, Action action, HiMngmt* sts);
S16 HiMiLhiCntrlReq(Pst* pst, HiMngmt* cntrl);
S16 HiMiLhiStaReq(Pst* pst, HiMngmt* sta);

/* Handlers of the interface. */
typedef S16 (*LhiCfgReq)(Pst* pst, HiMngmt* cfg);
typedef S16 (*LhiStsReq)(Pst* pst, Action action, HiMngmt* sts);
typedef S16 (*LhiCntrlReq)(Pst* pst, HiMngmt* cntrl);
typedef S16 (*LhiStaReq)(Pst* pst, HiMngmt* sta);
typedef S16 (*LhiCfgCfm)(Pst* pst, HiMngmt* cfm);
typedef S16 (*LhiStsCfm)(Pst* pst, HiMngmt* cfm);
typedef S16 (*LhiCntrlCfm)(Pst* pst, HiMngmt* cfm);
typedef S16 (*LhiStaCfm)(Pst* pst, HiMngmt* cfm);
typedef S16 (*LhiStaInd)(Pst* pst, HiMngmt* usta);
typedef S16 (*LhiTrcInd)(Pst* pst, HiMngmt* trc, Buffer* mBuf);

/* Packers: build the message, set pst->event and post it. */
S16 cmPkLhiCfgReq(Pst* pst, HiMngmt* cfg);
S16 cmPkLhiStsReq(Pst* pst, Action action, HiMngmt* sts);
S16 cmPkLhiCntrlReq(Pst* pst, HiMngmt* cntrl);
S16 cmPkLhiStaReq(Pst* pst, HiMngmt* sta);
S16 cmPkLhiCfgCfm(Pst* pst, HiMngmt* cfm);
S16 cmPkLhiStsCfm(Pst* pst, HiMngmt* cfm);
S16 cmPkLhiCntrlCfm(Pst* pst, HiMngmt* cfm);
S16 cmPkLhiStaCfm(Pst* pst, HiMngmt* cfm);
S16 cmPkLhiStaInd(Pst* pst, HiMngmt* usta);
/* Takes mBuf (the traced bytes, may be null) into the message. */
S16 cmPkLhiTrcInd(Pst* pst, HiMngmt* trc, Buffer* mBuf);

S16 cmUnpkLhiCfgReq(LhiCfgReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLhiStsReq(LhiStsReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLhiCntrlReq(LhiCntrlReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLhiStaReq(LhiStaReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLhiCfgCfm(LhiCfgCfm func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLhiStsCfm(LhiStsCfm func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLhiCntrlCfm(LhiCntrlCfm func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLhiStaCfm(LhiStaCfm func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLhiStaInd(LhiStaInd func, Pst* pst, Buffer* mBuf);
/* Hands the rest of the message (the traced bytes) to the handler, which
 * owns it from then on. */
S16 cmUnpkLhiTrcInd(LhiTrcInd func, Pst* pst, Buffer* mBuf);

/* Provided by the layer manager (the application): the direct-call
 * receivers of confirms, alarms and traces. */
S16 SmMiLhiCfgCfm(Pst* pst, HiMngmt* cfm);
S16 SmMiLhiStsCfm(Pst* pst, HiMngmt* cfm);
S16 SmMiLhiCntrlCfm(Pst* pst, HiMngmt* cfm);
S16 SmMiLhiStaCfm(Pst* pst, HiMngmt* cfm);
S16 SmMiLhiStaInd(Pst* pst, HiMngmt* usta);
S16 SmMiLhiTrcInd(Pst* pst, HiMngmt* trc, Buffer* mBuf);

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_LHI_H */
