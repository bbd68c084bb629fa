// Stack manager toward the TUCL layer: requests by the post's selector,
// and the confirms, alarms and traces that come back.
#include <array>

#include "common/app_calls.h"
#include "mgkit/lhi.h"
#include "sm/sm_store.h"

namespace {

constexpr std::array<LhiCfgReq, MAXHIMI> SmMiLhiCfgReqMt{cmPkLhiCfgReq, HiMiLhiCfgReq};
constexpr std::array<LhiStsReq, MAXHIMI> SmMiLhiStsReqMt{cmPkLhiStsReq, HiMiLhiStsReq};
constexpr std::array<LhiCntrlReq, MAXHIMI> SmMiLhiCntrlReqMt{cmPkLhiCntrlReq, HiMiLhiCntrlReq};
constexpr std::array<LhiStaReq, MAXHIMI> SmMiLhiStaReqMt{cmPkLhiStaReq, HiMiLhiStaReq};

bool usable(const Pst* pst, const void* blk) {
  return pst != nullptr && blk != nullptr && pst->selector < MAXHIMI;
}

}  // namespace

extern "C" {

// Each returns what the layer's side made of the request, so that a
// caller learns at once of a request that never left.
S16 SmMiLhiCfgReq(Pst* pst, HiMngmt* cfg) {
  return usable(pst, cfg) ? SmMiLhiCfgReqMt[pst->selector](pst, cfg) : RFAILED;
}

S16 SmMiLhiStsReq(Pst* pst, Action action, HiMngmt* sts) {
  return usable(pst, sts) ? SmMiLhiStsReqMt[pst->selector](pst, action, sts) : RFAILED;
}

S16 SmMiLhiCntrlReq(Pst* pst, HiMngmt* cntrl) {
  return usable(pst, cntrl) ? SmMiLhiCntrlReqMt[pst->selector](pst, cntrl) : RFAILED;
}

S16 SmMiLhiStaReq(Pst* pst, HiMngmt* sta) {
  return usable(pst, sta) ? SmMiLhiStaReqMt[pst->selector](pst, sta) : RFAILED;
}

S16 SmMiLhiCfgCfm(Pst*, HiMngmt* cfm) { return zlq::storeStatus(cfm); }
S16 SmMiLhiCntrlCfm(Pst*, HiMngmt* cfm) { return zlq::storeStatus(cfm); }
S16 SmMiLhiStaCfm(Pst*, HiMngmt* cfm) { return zlq::storeStatus(cfm); }
S16 SmMiLhiStsCfm(Pst*, HiMngmt*) { return ROK; }

S16 SmMiLhiTrcInd(Pst*, HiMngmt*, Buffer* mBuf) {
  if (mBuf != nullptr) SPutMsg(mBuf);  // nobody reads TUCL traces
  return ROK;
}

S16 SmMiLhiStaInd(Pst* pst, HiMngmt* usta) {
  if (usta != nullptr) zlq::callApp(g_zlq_event_inf.sm.zlq_tucl_alarm, pst, usta);
  return ROK;
}

}  // extern "C"
