// The H.248 layer's entry points in the test twin: the tests' controls
// (testing/mg_stub.h, testing/mngmt_hooks.h) stand in front of the layer's
// own handlers. Each primitive is shown to the observer once the front has
// decided how to answer it, before anything is done with it.
#include "h248/mg_ui.h"
#include "mgkit/mg_layer.h"
#include "mngmt/mg_mngmt.h"
#include "system/task_services.h"
#include "testing/as_told.h"

using mgkit::MgLayer;
using mgkit::mgLayer;
using mgkit::testing::asTold;
using mgkit::testing::managerAnswers;
using mgkit::testing::userAnswers;

namespace {

// The layer serves a request on a bound SAP unless told to refuse; decided
// before the observer sees the request.
bool serves(SpId spId) {
  return mgLayer().users().bound(spId) && userAnswers().requestAnswer() != MGSTUB_REFUSE;
}

// An H.248 primitive with no answer of its own: served, or refused.
template <typename T, typename Handler>
S16 served(Pst* pst, Event event, SpId spId, T* arg, Handler handler) {
  if (pst == nullptr || arg == nullptr) return RFAILED;
  const bool serving = serves(spId);
  userAnswers().seen(pst, event, spId, arg);
  return serving ? handler(mgLayer(), pst, spId, arg) : RFAILED;
}

// A control or audit request, confirmed as told.
template <typename T, typename Handler, typename Confirm>
S16 confirmedAsTold(Pst* pst, Event event, SpId spId, T* rec, Handler handler, Confirm confirm) {
  if (pst == nullptr || rec == nullptr) return RFAILED;
  const MgStubAnswer how = userAnswers().requestAnswer();
  userAnswers().seen(pst, event, spId, rec);
  if (how == MGSTUB_ACCEPT) return handler(mgLayer(), pst, spId, rec);
  if (!mgLayer().users().bound(spId)) return RFAILED;
  if (how == MGSTUB_REFUSE) confirm(mgLayer(), spId, *rec, LCM_PRIM_NOK, 1);
  if (how == MGSTUB_LATE) {
    userAnswers().hold(
        [spId, copy = *rec, confirm] { confirm(mgLayer(), spId, copy, LCM_PRIM_OK, LCM_REASON_NOT_APPL); });
  }
  return ROK;
}

}  // namespace

extern "C" {

S16 mgActvInit(Ent ent, Inst inst, Region, Reason) {
  userAnswers().dropHeld();
  managerAnswers().reset(ENTMG);
  mgLayer().start();
  mgkit::atTaskEnd(ent, inst, [] {
    managerAnswers().reset(ENTMG);
    mgLayer().reset();
  });
  return ROK;
}

S16 MgMiLmgCfgReq(Pst* pst, MgMngmt* cfg) { return asTold(mgkit::kMgConfigure, mgLayer(), pst, cfg); }
S16 MgMiLmgCntrlReq(Pst* pst, MgMngmt* cntrl) { return asTold(mgkit::kMgControl, mgLayer(), pst, cntrl); }
S16 MgMiLmgStaReq(Pst* pst, MgMngmt* sta) { return asTold(mgkit::kMgStatus, mgLayer(), pst, sta); }
S16 MgMiLmgStsReq(Pst* pst, Action action, MgMngmt* sts) {
  return asTold(mgkit::kMgStatistics, mgLayer(), pst, sts, action);
}

S16 MgUiMgtBndReq(Pst* pst, SuId suId, SpId spId) {
  if (pst == nullptr) return RFAILED;
  const MgStubAnswer how = userAnswers().bindAnswer();
  if (how == MGSTUB_ACCEPT) {
    userAnswers().seen(pst, EVTMGTBNDREQ, spId, &suId);
    return mgkit::userBind(mgLayer(), pst, suId, spId);
  }
  // Known to the layer, but not bound (yet).
  auto link = mgLayer().users().bind(*pst, suId, spId, false);
  userAnswers().seen(pst, EVTMGTBNDREQ, spId, &suId);
  if (!link) return RFAILED;
  if (how == MGSTUB_REFUSE) mgkit::confirmBind(*link, CM_BND_NOK);
  if (how == MGSTUB_LATE) {
    userAnswers().hold([link = *link, spId] {
      MgLayer& layer = mgLayer();
      layer.users().setBound(spId, true);
      mgkit::showBound(layer, spId, true);
      mgkit::confirmBind(link, CM_BND_OK);
    });
  }
  return ROK;
}

S16 MgUiMgtUbndReq(Pst* pst, SpId spId, Reason reason) {
  if (pst == nullptr) return RFAILED;
  userAnswers().seen(pst, EVTMGTUBNDREQ, spId, &reason);
  return mgkit::userUnbind(mgLayer(), pst, spId);
}

S16 MgUiMgtMgcoTxnReq(Pst* pst, SpId spId, MgMgcoMsg* msg) {
  // Looped back, a request goes up from the layer's own task as if received.
  return served(pst, EVTMGTMGCOTXNREQ, spId, msg, [](MgLayer& layer, Pst* req, SpId sap, MgMgcoMsg* m) {
    if (userAnswers().loopback()) return mgkit::postToLayer(EVTMGTMGCOTXNIND, sap, m);
    return mgkit::userTxn(layer, req, sap, m);
  });
}
S16 MgUiMgtMgcoErrReq(Pst* pst, SpId spId, MgMgcoInd* err) {
  return served(pst, EVTMGTMGCOERRREQ, spId, err, mgkit::userErr);
}
S16 MgUiMgtMgcoCmdReq(Pst* pst, SpId spId, MgMgcoCommand* cmd) {
  return served(pst, EVTMGTMGCOCMDREQ, spId, cmd, mgkit::userCmd);
}
S16 MgUiMgtMgcoUpdCtxtReq(Pst* pst, SpId spId, MgMgcoUpdateCntxt* upd) {
  return served(pst, EVTMGTMGCOUPDCNTXTREQ, spId, upd, mgkit::userUpdCtxt);
}
S16 MgUiMgtMgcoAxnReq(Pst* pst, SpId spId, MgMgcoCtxt* ctxt) {
  return served(pst, EVTMGTMGCOAXNREQ, spId, ctxt, mgkit::userAxn);
}

S16 MgUiMgtCntrlReq(Pst* pst, SpId spId, MgMgtCntrl* cntrl) {
  return confirmedAsTold(pst, EVTMGTCNTRLREQ, spId, cntrl, mgkit::userCntrl, mgkit::confirmCntrl);
}
S16 MgUiMgtAuditReq(Pst* pst, SpId spId, MgMgtAudit* audit) {
  return confirmedAsTold(pst, EVTMGTAUDREQ, spId, audit, mgkit::userAudit, mgkit::confirmAudit);
}

}  // extern "C"
