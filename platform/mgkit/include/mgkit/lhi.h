/* Layer management of the TCP/UDP convergence layer (ENTHI): the layer's
 * request functions and the packers that carry blocks (HiMngmt, in
 * lhi_types.h) through task queues.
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
#include "mgkit/lhi_types.h"

#ifdef __cplusplus
extern "C" {
#endif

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
