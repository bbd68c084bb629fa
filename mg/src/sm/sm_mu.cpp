// Stack manager toward the H.248 user layer: requests by message only,
// and the confirms that come back.
#include <array>

#include "mu/lmu_pack.h"
#include "sm/sm_store.h"

namespace {

// Passes management requests to the packing function that the post's selector picks, and receives
// the user layer's answers. With one entry per table, selector 0 is the only one accepted; usable
// refuses the rest before a table is indexed. Configuration and control confirms are logged and
// then stored under their transaction id, while the other handlers leave a log line and return
// ROK.
constexpr std::size_t SM_MAX_MU_SEL = 1;

// This table and the three after it share one size, and usable checks against that size, so a
// further selector needs an entry in all four.
constexpr std::array<LmuCfgReq, SM_MAX_MU_SEL> smMiLmuCfgReqMt{cmPkLmuCfgReq};
constexpr std::array<LmuStsReq, SM_MAX_MU_SEL> smMiLmuStsReqMt{cmPkLmuStsReq};
constexpr std::array<LmuStaReq, SM_MAX_MU_SEL> smMiLmuStaReqMt{cmPkLmuStaReq};
constexpr std::array<LmuCntrlReq, SM_MAX_MU_SEL> smMiLmuCntrlReqMt{cmPkLmuCntrlReq};

// Logs the refusal itself, so callers just return RFAILED. Selector 1 fails, as 1 < 1 is false.
bool usable(const Pst* pst, const MuMngmt* blk, const char* refusal) {
  if (pst != nullptr && blk != nullptr && pst->selector < SM_MAX_MU_SEL) return true;
  ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "%s", refusal);
  return false;
}

}  // namespace

extern "C" {

S16 SmMiLmuCfgReq(Pst* pst, MuMngmt* cfg) {
  if (!usable(pst, cfg, "SmMiLmuCfgReq Invalid post or selector value \n")) return RFAILED;
  return smMiLmuCfgReqMt[pst->selector](pst, cfg);
}

S16 SmMiLmuStsReq(Pst* pst, Action action, MuMngmt* sts) {
  if (!usable(pst, sts, "SmMiLmuStsReq Invalid post or selector value \n")) return RFAILED;
  return smMiLmuStsReqMt[pst->selector](pst, action, sts);
}

S16 SmMiLmuStaReq(Pst* pst, MuMngmt* sta) {
  if (!usable(pst, sta, "SmMiLmuStaReq Invalid post or selector value \n")) return RFAILED;
  return smMiLmuStaReqMt[pst->selector](pst, sta);
}

S16 SmMiLmuCntrlReq(Pst* pst, MuMngmt* cntrl) {
  if (!usable(pst, cntrl, "SmMiLmuCntrlReq Invalid post or selector value \n")) return RFAILED;
  return smMiLmuCntrlReqMt[pst->selector](pst, cntrl);
}

// pst is needed here as well as the block, because the log line names the sending processor. If
// either is null, ROK is returned and no status is stored.
S16 SmMiLmuCfgCfm(Pst* pst, MuMngmt* cfm) {
  if (pst == nullptr || cfm == nullptr) return ROK;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "SmMiLmuCfgCfm:Config Cfm from GCP APP Proc %x with status %d, reason %d\n",
          pst->srcProcId, cfm->cfm.status, cfm->cfm.reason);
  return zlq::storeStatus(cfm);
}

S16 SmMiLmuCntrlCfm(Pst* pst, MuMngmt* cfm) {
  if (pst == nullptr || cfm == nullptr) return ROK;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, " SmMiLmuCntrlCfm :Control Cfm from GCP APP Proc %x with status %d, reason %d\n",
          pst->srcProcId, cfm->cfm.status, cfm->cfm.reason);
  return zlq::storeStatus(cfm);
}

S16 SmMiLmuStaInd(Pst*, MuMngmt*) {
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, " SmMiLmuStaInd Alarm Recieved \n");
  return ROK;
}

S16 SmMiLmuTrcInd(Pst*, MuMngmt*) {
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, " SmMiLmuTrcInd  Recieved \n");
  return ROK;
}

S16 SmMiLmuStsCfm(Pst*, MuMngmt*) {
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, " SmMiLmuStsCfm  Recieved \n");
  return ROK;
}

S16 SmMiLmuStaCfm(Pst*, MuMngmt*) {
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, " SmMiLmuStaCfm  Recieved \n");
  return ROK;
}

}  // extern "C"
