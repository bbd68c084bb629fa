// Indications and confirms from the H.248 layer, handed to the
// application's callbacks. Only configured SAPs reach the application;
// what arrives for another is dropped, and freed when it was handed over.
#include "mgkit/mgt_mgco.h"
#include "mu/mu_layer.h"
#include "zlq_mg_dump.h"

namespace {

unsigned long address(const void *p) { return reinterpret_cast<unsigned long>(p); }

// Takes no lock: a layer coupled by direct calls may deliver within a send
// that holds the SAP's lock, and the callback runs without one.
bool toApplication(SuId suId, const char *what) {
  if (!muValidSap(suId)) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "MU %s: invalid sap[%d]\n", what, suId);
    return false;
  }
  bool configured = muData.sap[static_cast<std::size_t>(suId)].open;
  if (!configured) ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "MU %s on unconfigured sap[%d]\n", what, suId);
  return configured;
}

}  // namespace

extern "C" {

S16 MuLiMgtMgcoTxnInd(Pst *post, SuId suId, MgMgcoMsg *msg) {
  if (msg == nullptr) return RFAILED;
  if (!toApplication(suId, "MgcoTxnInd")) {
    mgUtlDelMgMgcoMsg(msg);
    return ROK;
  }
  muPrntMgcoMsg(msg);
  g_zlq_event_inf.mg.zlq_mgco_txn_ind(post, suId, msg);  // the application owns msg now
  return ROK;
}

S16 MuLiMgtMgcoCmdInd(Pst *post, SuId suId, MgMgcoCommand *cmd) {
  if (cmd == nullptr) return RFAILED;
  if (toApplication(suId, "MgcoCmdInd")) g_zlq_event_inf.mg.zlq_mgco_cmd_ind(post, suId, cmd);
  return ROK;
}

S16 MuLiMgtMgcoUpdCtxtInd(Pst *, SuId suId, MgMgcoUpdateCntxt *upd) {
  if (upd == nullptr) return RFAILED;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "MU MgcoUpdCtxtInd: suId[%d] Cntxt pointer[0x%lx]\n", suId,
          address(upd));
  mgUtlDelMgMgcoUpdateCntxt(upd);
  return ROK;
}

S16 MuLiMgtMgcoTxnStaInd(Pst *post, SuId suId, MgMgcoInd *ind) {
  if (ind == nullptr) return RFAILED;
  if (!toApplication(suId, "MgcoTxnStaInd")) {
    mgUtlDelMgMgcoInd(ind);
    return ROK;
  }
  g_zlq_event_inf.mg.zlq_mgco_txn_sta_ind(post, suId, ind);  // the application owns ind now
  return ROK;
}

S16 MuLiMgtStaInd(Pst *post, SuId suId, MgMgtSta *sta) {
  if (sta == nullptr) return RFAILED;
  if (toApplication(suId, "StaInd")) g_zlq_event_inf.mg.zlq_mgco_sta_ind(post, suId, sta);
  return ROK;
}

S16 MuLiMgtCntrlCfm(Pst *post, SuId suId, MgMgtCntrl *cntrl, Reason reason) {
  if (cntrl == nullptr) return RFAILED;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "MU MuLiMgtCntrlCfm: suId[%d] reason[%d] \n", suId, reason);
  if (toApplication(suId, "MuLiMgtCntrlCfm"))
    g_zlq_event_inf.mg.zlq_mgco_cntrl_cfm(post, suId, cntrl, reason);
  return ROK;
}

S16 MuLiMgtAuditCfm(Pst *post, SuId suId, MgMgtAudit *audit, Reason reason) {
  if (audit == nullptr) return RFAILED;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "MU MuLiMgtAuditCfm: suId[%d] reason[%d] \n", suId, reason);
  if (toApplication(suId, "MuLiMgtAuditCfm"))
    g_zlq_event_inf.mg.zlq_mgco_audit_cfm(post, suId, audit, reason);
  return ROK;
}

}  // extern "C"
