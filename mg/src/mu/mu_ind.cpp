// Indications and confirms from the H.248 layer, handed to the
// application's callbacks. Only configured SAPs reach the application;
// what arrives for another is dropped, and freed when it was handed over.
// Each goes to the application at once, or, while this thread is in a
// DeferScope (handing a send down, or a layer's locks held), once the
// outermost one ends (mgkit::defer).
#include "common/app_calls.h"
#include "mgkit/deferral.h"
#include "mgkit/mgt_mgco.h"
#include "mu/mu_layer.h"
#include "zlq_mg/zlq_mg_dump.h"

namespace {

unsigned long address(const void* p) { return reinterpret_cast<unsigned long>(p); }

// Deliveries carry copies of what the layer passed only for the call.
Pst postOf(const Pst* post) { return post != nullptr ? *post : Pst{}; }

// Takes no lock: a layer coupled by direct calls may deliver within a send.
bool toApplication(SuId suId, const char* what) {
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

S16 MuLiMgtMgcoTxnInd(Pst* post, SuId suId, MgMgcoMsg* msg) {
  if (msg == nullptr) return RFAILED;
  if (!toApplication(suId, "MgcoTxnInd")) {
    mgUtlDelMgMgcoMsg(msg);
    return ROK;
  }
  muPrntMgcoMsg(msg);
  mgkit::defer([p = postOf(post), suId, msg]() mutable {
    zlq::callApp(g_zlq_event_inf.mg.zlq_mgco_txn_ind, &p, suId, msg);  // the application owns msg now
  });
  return ROK;
}

S16 MuLiMgtMgcoCmdInd(Pst* post, SuId suId, MgMgcoCommand* cmd) {
  if (cmd == nullptr) return RFAILED;
  if (toApplication(suId, "MgcoCmdInd")) {
    // A copy: held back, the delivery outlives the layer's record; the body
    // it points to is not the layer's to free.
    mgkit::defer([p = postOf(post), suId, c = *cmd]() mutable {
      zlq::callApp(g_zlq_event_inf.mg.zlq_mgco_cmd_ind, &p, suId, &c);
    });
  }
  return ROK;
}

S16 MuLiMgtMgcoUpdCtxtInd(Pst*, SuId suId, MgMgcoUpdateCntxt* upd) {
  if (upd == nullptr) return RFAILED;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "MU MgcoUpdCtxtInd: suId[%d] Cntxt pointer[0x%lx]\n", suId, address(upd));
  mgUtlDelMgMgcoUpdateCntxt(upd);
  return ROK;
}

S16 MuLiMgtMgcoTxnStaInd(Pst* post, SuId suId, MgMgcoInd* ind) {
  if (ind == nullptr) return RFAILED;
  if (!toApplication(suId, "MgcoTxnStaInd")) {
    mgUtlDelMgMgcoInd(ind);
    return ROK;
  }
  mgkit::defer([p = postOf(post), suId, ind]() mutable {
    zlq::callApp(g_zlq_event_inf.mg.zlq_mgco_txn_sta_ind, &p, suId, ind);  // the application owns ind now
  });
  return ROK;
}

S16 MuLiMgtStaInd(Pst* post, SuId suId, MgMgtSta* sta) {
  if (sta == nullptr) return RFAILED;
  if (toApplication(suId, "StaInd")) {
    mgkit::defer([p = postOf(post), suId, s = *sta]() mutable {
      zlq::callApp(g_zlq_event_inf.mg.zlq_mgco_sta_ind, &p, suId, &s);
    });
  }
  return ROK;
}

S16 MuLiMgtCntrlCfm(Pst* post, SuId suId, MgMgtCntrl* cntrl, Reason reason) {
  if (cntrl == nullptr) return RFAILED;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "MU MuLiMgtCntrlCfm: suId[%d] reason[%d] \n", suId, reason);
  if (toApplication(suId, "MuLiMgtCntrlCfm")) {
    mgkit::defer([p = postOf(post), suId, c = *cntrl, reason]() mutable {
      zlq::callApp(g_zlq_event_inf.mg.zlq_mgco_cntrl_cfm, &p, suId, &c, reason);
    });
  }
  return ROK;
}

S16 MuLiMgtAuditCfm(Pst* post, SuId suId, MgMgtAudit* audit, Reason reason) {
  if (audit == nullptr) return RFAILED;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "MU MuLiMgtAuditCfm: suId[%d] reason[%d] \n", suId, reason);
  if (toApplication(suId, "MuLiMgtAuditCfm")) {
    mgkit::defer([p = postOf(post), suId, a = *audit, reason]() mutable {
      zlq::callApp(g_zlq_event_inf.mg.zlq_mgco_audit_cfm, &p, suId, &a, reason);
    });
  }
  return ROK;
}

}  // extern "C"
