/* Layer management of the H.248 layer (ENTMG): the layer's request
 * functions and the packers that carry blocks (MgMngmt, in lmg_types.h)
 * through task queues.
 *
 * Control, status and statistics requests name the SAP, peer or server
 * they are about in hdr.elmId.elmntInst1.
 *
 * Rules: every function takes the caller's post and block and copies what
 * it needs; the records hold no pointers, so a block may be copied whole.
 * Length-counted texts (MIDs, names) are not NUL-terminated; their len may
 * exceed their array only in damaged records, and readers stop at the
 * array. Results are S16, ROK or the first failure. A packer posts the
 * message it builds. An unpacker frees the message it is given (also on
 * failure), except the trace unpacker, which hands the traced bytes to the
 * handler. Confirms, alarms and traces go to the layer's manager post
 * (MgGenCfg.sm) and reach the SmMiLmg handlers that the application
 * provides, by message (selector 0) or direct call (1). C and C++. */
#ifndef MGKIT_LMG_H
#define MGKIT_LMG_H

#include "mgkit/gen.h"
#include "mgkit/ss_msg.h"
#include "mgkit/tkn.h"
#include "mgkit/lmg_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The layer's requests, handled on the caller's thread. */
S16 MgMiLmgCfgReq(Pst* pst, MgMngmt* cfg);
S16 MgMiLmgStsReq(Pst* pst, Action action, MgMngmt* sts);
S16 MgMiLmgStaReq(Pst* pst, MgMngmt* sta);
S16 MgMiLmgCntrlReq(Pst* pst, MgMngmt* cntrl);

/* Handlers of the interface. */
typedef S16 (*LmgCfgReq)(Pst* pst, MgMngmt* cfg);
typedef S16 (*LmgStsReq)(Pst* pst, Action action, MgMngmt* sts);
typedef S16 (*LmgStaReq)(Pst* pst, MgMngmt* sta);
typedef S16 (*LmgCntrlReq)(Pst* pst, MgMngmt* cntrl);
typedef S16 (*LmgCfgCfm)(Pst* pst, MgMngmt* cfm);
typedef S16 (*LmgStaCfm)(Pst* pst, MgMngmt* cfm);
typedef S16 (*LmgStaInd)(Pst* pst, MgMngmt* usta);
typedef S16 (*LmgStsCfm)(Pst* pst, MgMngmt* cfm);
typedef S16 (*LmgTrcInd)(Pst* pst, MgMngmt* trc, Buffer* mBuf);
typedef S16 (*LmgCntrlCfm)(Pst* pst, MgMngmt* cfm);

/* Packers: build the message, set pst->event and post it. */
S16 cmPkLmgCfgReq(Pst* pst, MgMngmt* cfg);
S16 cmPkLmgStsReq(Pst* pst, Action action, MgMngmt* sts);
S16 cmPkLmgStaReq(Pst* pst, MgMngmt* sta);
S16 cmPkLmgCntrlReq(Pst* pst, MgMngmt* cntrl);
S16 cmPkLmgCfgCfm(Pst* pst, MgMngmt* cfm);
S16 cmPkLmgStaCfm(Pst* pst, MgMngmt* cfm);
S16 cmPkLmgStaInd(Pst* pst, MgMngmt* usta);
S16 cmPkLmgStsCfm(Pst* pst, MgMngmt* cfm);
/* Takes mBuf (the traced bytes, may be null) into the message. */
S16 cmPkLmgTrcInd(Pst* pst, MgMngmt* trc, Buffer* mBuf);
S16 cmPkLmgCntrlCfm(Pst* pst, MgMngmt* cfm);

S16 cmUnpkLmgCfgReq(LmgCfgReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmgStsReq(LmgStsReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmgStaReq(LmgStaReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmgCntrlReq(LmgCntrlReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmgCfgCfm(LmgCfgCfm func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmgStaCfm(LmgStaCfm func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmgStaInd(LmgStaInd func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmgStsCfm(LmgStsCfm func, Pst* pst, Buffer* mBuf);
/* Hands the rest of the message (the traced bytes) to the handler, which
 * owns it from then on. */
S16 cmUnpkLmgTrcInd(LmgTrcInd func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmgCntrlCfm(LmgCntrlCfm func, Pst* pst, Buffer* mBuf);

/* Provided by the layer manager (the application): the direct-call
 * receivers of confirms, alarms and traces. */
S16 SmMiLmgCfgCfm(Pst* pst, MgMngmt* cfm);
S16 SmMiLmgStaCfm(Pst* pst, MgMngmt* cfm);
S16 SmMiLmgStaInd(Pst* pst, MgMngmt* usta);
S16 SmMiLmgStsCfm(Pst* pst, MgMngmt* cfm);
S16 SmMiLmgTrcInd(Pst* pst, MgMngmt* trc, Buffer* mBuf);
S16 SmMiLmgCntrlCfm(Pst* pst, MgMngmt* cfm);

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_LMG_H */
