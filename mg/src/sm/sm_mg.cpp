// Stack manager toward the H.248 layer: requests by the post's selector
// with the refusals of selector 2, and the confirms, alarms and traces
// that come back, logged with their report texts.
#include <array>

#include "common/app_calls.h"
#include "mgkit/lmg.h"
#include "sm/sm_store.h"
#include "sm/smmg_report.h"

// Refusals of selector 2 toward the H.248 layer.
extern "C" {
// Sends management requests out and takes in what comes back. A request first passes usable, which
// checks the pointers and bounds the post's selector, and then calls the table entry at that
// selector. Confirms are logged and end in storeStatus, which files the status under the
// transaction id of the confirm's own header. Alarms go to the application's callback, and traces
// to the printer. The tables are constant, so no call here changes state that another one reads.
S16 PtMiLmgCfgReq(Pst* pst, MgMngmt* cfg);
S16 PtMiLmgStsReq(Pst* pst, Action action, MgMngmt* sts);
S16 PtMiLmgStaReq(Pst* pst, MgMngmt* sta);
S16 PtMiLmgCntrlReq(Pst* pst, MgMngmt* cntrl);
}

namespace {

constexpr std::array<LmgCfgReq, MAXMGMI> smMiLmgCfgReqMt{cmPkLmgCfgReq, MgMiLmgCfgReq, PtMiLmgCfgReq};
constexpr std::array<LmgStaReq, MAXMGMI> smMiLmgStaReqMt{cmPkLmgStaReq, MgMiLmgStaReq, PtMiLmgStaReq};
constexpr std::array<LmgCntrlReq, MAXMGMI> smMiLmgCntrlReqMt{cmPkLmgCntrlReq, MgMiLmgCntrlReq,
                                                             PtMiLmgCntrlReq};
constexpr std::array<LmgStsReq, 2> smMiLmgStsReqMt{cmPkLmgStsReq, MgMiLmgStsReq};

// The bound is the size of the table passed in, so each request is measured against its own:
// selector 2 is in range for the configuration table but not for the statistics table with its two
// entries. pst is tested before its selector is read.
template <typename Table>
bool usable(const Pst* pst, const void* blk, const Table& table) {
  return pst != nullptr && blk != nullptr && pst->selector < table.size();
}

// The codes 1 to 4 tell the refused requests apart, since __LINE__ gives this helper's line for
// all of them.
S16 improperSelector(const Pst* pst, ErrCode code, const char* text) {
  SLogError(pst->dstEnt, pst->dstInst, pst->dstProcId, const_cast<Txt*>(__FILE_NAME__), __LINE__,
            ERRCLS_DEBUG, code, 0, const_cast<Txt*>(text));
  return RFAILED;
}

}  // namespace

extern "C" {

S16 SmMiLmgCfgReq(Pst* pst, MgMngmt* cfg) {
  return usable(pst, cfg, smMiLmgCfgReqMt) ? smMiLmgCfgReqMt[pst->selector](pst, cfg) : RFAILED;
}

S16 SmMiLmgStsReq(Pst* pst, Action action, MgMngmt* sts) {
  return usable(pst, sts, smMiLmgStsReqMt) ? smMiLmgStsReqMt[pst->selector](pst, action, sts) : RFAILED;
}

S16 SmMiLmgStaReq(Pst* pst, MgMngmt* sta) {
  return usable(pst, sta, smMiLmgStaReqMt) ? smMiLmgStaReqMt[pst->selector](pst, sta) : RFAILED;
}

S16 SmMiLmgCntrlReq(Pst* pst, MgMngmt* cntrl) {
  return usable(pst, cntrl, smMiLmgCntrlReqMt) ? smMiLmgCntrlReqMt[pst->selector](pst, cntrl) : RFAILED;
}

S16 PtMiLmgCfgReq(Pst* pst, MgMngmt*) {
  return improperSelector(pst, 1, "Improper selector for SmMiLmgCfgReq");
}
S16 PtMiLmgStsReq(Pst* pst, Action, MgMngmt*) {
  return improperSelector(pst, 2, "Improper selector for SmMiLmgStsReq");
}
S16 PtMiLmgStaReq(Pst* pst, MgMngmt*) {
  return improperSelector(pst, 3, "Improper selector for SmMiLmgStaReq");
}
S16 PtMiLmgCntrlReq(Pst* pst, MgMngmt*) {
  return improperSelector(pst, 4, "Improper selector for SmMiLmgCntrlReq");
}

S16 SmMiLmgCfgCfm(Pst*, MgMngmt* cfm) {
  if (cfm != nullptr) smmgPrntCfm(cfm);
  return zlq::storeStatus(cfm);
}

S16 SmMiLmgStaCfm(Pst*, MgMngmt* cfm) {
  if (cfm != nullptr) smmgPrntCfm(cfm);
  return zlq::storeStatus(cfm, true);
}

S16 SmMiLmgStsCfm(Pst*, MgMngmt* cfm) {
  // The printer takes a reference, so null has to be ruled out here; storeStatus makes its own
  // check.
  if (cfm != nullptr) zlq::smmgPrntSts(*cfm);
  return zlq::storeStatus(cfm);
}

S16 SmMiLmgCntrlCfm(Pst*, MgMngmt* cfm) {
  if (cfm == nullptr) return ROK;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "SMMG CntrlCfm: ");
  smmgPrntCfm(cfm);
  return zlq::storeStatus(cfm);
}

S16 SmMiLmgStaInd(Pst* pst, MgMngmt* usta) {
  if (usta != nullptr) zlq::callApp(g_zlq_event_inf.sm.zlq_mg_alarm, pst, usta);
  return ROK;
}

S16 SmMiLmgTrcInd(Pst*, MgMngmt* trc, Buffer* mBuf) {
  if (trc != nullptr) zlq::smmgPrntTrc(*trc, mBuf);
  // Must follow the printing, which still reads mBuf, and also runs when trc is null.
  if (mBuf != nullptr) SPutMsg(mBuf);  // the kit hands the traced bytes over
  return ROK;
}

}  // extern "C"
