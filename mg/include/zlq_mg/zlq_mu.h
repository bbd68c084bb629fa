/* The H.248 user layer of libzlq_mg (entity ENTMU) as the kit sees it: its
 * task, its management interface toward the stack manager and its lower
 * interface toward the H.248 layer. Applications normally go through
 * zlq_mg.h (zlq_cfg_mu, zlq_cntrl_mu, zlq_mgco_send_...); these are the
 * layer's own entry points. Its upward handlers (MuLiMgt...Ind, ...Cfm) are
 * called by the kit and declared by its headers, which are not installed.
 *
 * Rules: results are S16, ROK (0) or RFAILED (1); records passed by pointer
 * stay the caller's unless the send functions of zlq_mg.h say otherwise.
 * C and C++. */
#ifndef ZLQ_MU_H
#define ZLQ_MU_H

#include "mgkit/gen.h"
#include "mgkit/mgco_utl.h"
#include "mgkit/ss_types.h"
#include "zlq_mg/zlq_lmu.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Task: init function and activation function registered by start-up. */
S16 muActvInit(Ent ent, Inst inst, Region region, Reason reason);
S16 muActvTsk(Pst* pst, Buffer* mBuf);

/* Management interface: requests from the stack manager, confirms and
 * indications to it. */
S16 MuMiLmuCfgReq(Pst* pst, MuMngmt* cfg);
S16 MuMiLmuCntrlReq(Pst* pst, MuMngmt* cntrl);
S16 muSendLmCfm(Pst* pst, U8 cfmType, Header* hdr, U16 status, U16 reason, MuSta* sta);
S16 MuMiLmuCfgCfm(Pst* pst, MuMngmt* cfm);
S16 MuMiLmuCntrlCfm(Pst* pst, MuMngmt* cfm);
S16 MuMiLmuStaCfm(Pst* pst, MuMngmt* cfm);
S16 MuMiLmuStsCfm(Pst* pst, Action action, MuMngmt* sts);
S16 MuMiLmuTrcInd(Pst* pst, MuMngmt* trc);
S16 MuMiLmuStaInd(Pst* pst, MuMngmt* sta);

/* Lower interface toward the H.248 layer, dispatched by the post's
 * selector (0 packed to the layer's task, 1 direct call). */
S16 MuLiMgtBndReq(Pst* pst, SuId suId, SpId spId);
S16 MuLiMgtUbndReq(Pst* pst, SpId spId, Reason reason);
S16 MuLiMgtCntrlReq(Pst* pst, SpId spId, MgMgtCntrl* cntrl);
S16 MuLiMgtAuditReq(Pst* pst, SpId spId, MgMgtAudit* audit);
S16 MuLiMgtMgcoTxnReq(Pst* pst, SpId spId, MgMgcoMsg* msg);
S16 MuLiMgtMgcoCmdReq(Pst* pst, SpId spId, MgMgcoCommand* cmd);
S16 MuLiMgtMgcoUpdCtxtReq(Pst* pst, SpId spId, MgMgcoUpdateCntxt* upd);
S16 MuLiMgtMgcoErrReq(Pst* pst, SpId spId, MgMgcoInd* err);
S16 MuLiMgtMgcoAxnReq(Pst* pst, SpId spId, MgMgcoCtxt* ctxt);

#ifdef __cplusplus
}
#endif

#endif /* ZLQ_MU_H */
