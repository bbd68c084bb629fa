/* libzlq_mg: the stack manager's requests toward the TUCL, H.248 and
 * H.248-user layers, the blocking configuration, control and status calls, and the
 * report texts of the H.248 layer's management records. Included by
 * zlq_mg.h.
 *
 * Rules: the caller owns every post and block it passes and may reuse
 * them once a call returns; a call writes its transaction id into the
 * block's hdr.transId. The blocking calls return the confirm's status
 * (LCM_PRIM_OK 0, LCM_PRIM_NOK 1, LCM_PRIM_OK_NDONE 2), -1 when no confirm
 * came in time, and 1 at once, without waiting, when the post or block is
 * null or the request could not be handed to the layer. The no-wait
 * control calls return 1. zlq_sta_mg writes into cfm only before it
 * returns, and only when it returns 0. C and C++. */
#ifndef ZLQ_MG_MNGMT_H
#define ZLQ_MG_MNGMT_H

#include <stdint.h>

#include "mgkit/lhi_types.h"
#include "mgkit/lmg_types.h"
#include "zlq_mg/zlq_lmu.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Stack manager: requests by the post's selector ---- */

#define MAXHIMI 2 /* selectors toward the TUCL layer: packed, direct */
#define MAXMGMI 3 /* toward the H.248 layer: packed, direct, refusal */

S16 SmMiLhiCfgReq(Pst* pst, HiMngmt* cfg);
S16 SmMiLhiStsReq(Pst* pst, Action action, HiMngmt* sts);
S16 SmMiLhiCntrlReq(Pst* pst, HiMngmt* cntrl);
S16 SmMiLhiStaReq(Pst* pst, HiMngmt* sta);
S16 SmMiLmgCfgReq(Pst* pst, MgMngmt* cfg);
S16 SmMiLmgStsReq(Pst* pst, Action action, MgMngmt* sts);
S16 SmMiLmgStaReq(Pst* pst, MgMngmt* sta);
S16 SmMiLmgCntrlReq(Pst* pst, MgMngmt* cntrl);

/* Toward the user layer only by message (selector 0); any other selector
 * and a null post or block are refused with an ERROR log line. Status and
 * statistics requests post nothing and get no confirm. */
S16 SmMiLmuCfgReq(Pst* pst, MuMngmt* cfg);
S16 SmMiLmuStsReq(Pst* pst, Action action, MuMngmt* sts);
S16 SmMiLmuStaReq(Pst* pst, MuMngmt* sta);
S16 SmMiLmuCntrlReq(Pst* pst, MuMngmt* cntrl);

/* Receivers of the user layer's confirms and reports. */
S16 SmMiLmuCfgCfm(Pst* pst, MuMngmt* cfm);
S16 SmMiLmuCntrlCfm(Pst* pst, MuMngmt* cfm);
S16 SmMiLmuStaInd(Pst* pst, MuMngmt* usta);
S16 SmMiLmuTrcInd(Pst* pst, MuMngmt* trc);
S16 SmMiLmuStsCfm(Pst* pst, MuMngmt* cfm);
S16 SmMiLmuStaCfm(Pst* pst, MuMngmt* cfm);

/* ---- Blocking configuration, control and status ---- */

int32_t zlq_cfg_tucl(Pst* pst, HiMngmt* cfg);
int32_t zlq_cfg_mg(Pst* pst, MgMngmt* cfg);
int32_t zlq_cfg_mu(Pst* pst, MuMngmt* cfg);
int32_t __zlq_cntrl_tucl(Pst* pst, HiMngmt* cntrl, uint8_t wait);
int32_t __zlq_cntrl_mg(Pst* pst, MgMngmt* cntrl, uint8_t wait);
int32_t __zlq_cntrl_mu(Pst* pst, MuMngmt* cntrl, uint8_t wait);
int32_t zlq_sta_mg(Pst* pst, MgMngmt* sta, MgMngmt* cfm);

#define zlq_cntrl_tucl(pst, cntrl) __zlq_cntrl_tucl((pst), (cntrl), 1)
#define zlq_cntrl_mg(pst, cntrl) __zlq_cntrl_mg((pst), (cntrl), 1)
#define zlq_cntrl_mu(pst, cntrl) __zlq_cntrl_mu((pst), (cntrl), 1)
#define zlq_cntrl_tucl_nowait(pst, cntrl) __zlq_cntrl_tucl((pst), (cntrl), 0)
#define zlq_cntrl_mg_nowait(pst, cntrl) __zlq_cntrl_mg((pst), (cntrl), 0)
#define zlq_cntrl_mu_nowait(pst, cntrl) __zlq_cntrl_mu((pst), (cntrl), 0)

/* ---- Report texts of the H.248 layer's records, to zlq_log at INFO ---- */

void smmgPrntCfm(MgMngmt* cfm);
void smmgPrntDateTime(DateTime* dt);
void smmgPrntPeerInfo(MgPeerInfo* peerInfo);
void smmgPrntSrvSta(MgTptSrvSta* srvSta);
void smmgPrntPeerSta(MgPeerSta* peerSta);
void smmgPrntSsapSta(MgSSAPSta* ssapSta);
/* Which member of the alarm's information is valid: SMMG_UNKNOWNFIELD ... */
U16 smmgGetAlarmInfoField(MgUsta* usta);

#ifdef __cplusplus
}
#endif

#endif /* ZLQ_MG_MNGMT_H */
