// The H.248 layer's handlers of its users' H.248 requests: transactions go
// to the wire, unless the tests loop them back to their sender; control
// and audit requests are answered as the tests ask.
#include "mg_core.h"
#include "mgkit/mgt_mgco.h"
#include "mgkit/ss_util.h"
#include "mgkit/deferral.h"

using mgkit::MgStandIn;
using mgkit::mgLayer;

namespace {

// The layer serves a request on a bound SAP unless told to refuse; decided
// before the observer sees the request.
bool serves(SpId spId) {
  MgStandIn& mg = mgLayer().standIn();
  return mg.bound(spId) && mg.requestAnswer() != MGSTUB_REFUSE;
}

// Answers a control or audit request with a copy of its record, as the
// layer was told when it took the request.
template <typename T, typename Pack, typename Call>
S16 answer(SpId spId, const T& rec, MgStubAnswer how, Pack pack, Call call) {
  MgStandIn& mg = mgLayer().standIn();
  if (!mg.bound(spId)) return RFAILED;
  auto send = [spId, rec, pack, call](U16 status, Reason reason) {
    auto user = mgLayer().standIn().user(spId);
    if (!user) return;
    T cfm = rec;
    cfm.status = status;
    mgkit::sendUp(user->pst, pack, call, user->suId, &cfm, reason);
  };
  switch (how) {
    case MGSTUB_ACCEPT:
      send(LCM_PRIM_OK, LCM_REASON_NOT_APPL);
      break;
    case MGSTUB_REFUSE:
      send(LCM_PRIM_NOK, 1);
      break;
    case MGSTUB_LATE:
      mg.hold([send] { send(LCM_PRIM_OK, LCM_REASON_NOT_APPL); });
      break;
    case MGSTUB_SILENT:
      break;
  }
  return ROK;
}

// Queues msg to the layer's own task, which hands it up as received.
S16 loopBack(SpId spId, MgMgcoMsg* msg) { return mgkit::postToLayer(EVTMGTMGCOTXNIND, spId, msg); }

}  // namespace

extern "C" {

S16 MgUiMgtMgcoTxnReq(Pst* pst, SpId spId, MgMgcoMsg* msg) {
  if (pst == nullptr || msg == nullptr) return RFAILED;
  bool served = serves(spId);
  mgLayer().standIn().seen(pst, EVTMGTMGCOTXNREQ, spId, msg);
  if (!served) return RFAILED;
  if (mgLayer().standIn().loopback()) return loopBack(spId, msg);
  mgkit::DeferScope reports;  // what the wire reports comes once it is done
  return mgLayer().wire().send(spId, msg);
}

S16 MgUiMgtMgcoErrReq(Pst* pst, SpId spId, MgMgcoInd* err) {
  if (pst == nullptr || err == nullptr) return RFAILED;
  bool served = serves(spId);
  mgLayer().standIn().seen(pst, EVTMGTMGCOERRREQ, spId, err);
  if (!served) return RFAILED;
  mgUtlDelMgMgcoInd(err);
  return ROK;
}

S16 MgUiMgtMgcoCmdReq(Pst* pst, SpId spId, MgMgcoCommand* cmd) {
  if (pst == nullptr || cmd == nullptr) return RFAILED;
  bool served = serves(spId);
  mgLayer().standIn().seen(pst, EVTMGTMGCOCMDREQ, spId, cmd);
  return served ? ROK : RFAILED;
}

S16 MgUiMgtMgcoUpdCtxtReq(Pst* pst, SpId spId, MgMgcoUpdateCntxt* upd) {
  if (pst == nullptr || upd == nullptr) return RFAILED;
  bool served = serves(spId);
  mgLayer().standIn().seen(pst, EVTMGTMGCOUPDCNTXTREQ, spId, upd);
  return served ? ROK : RFAILED;
}

S16 MgUiMgtMgcoAxnReq(Pst* pst, SpId spId, MgMgcoCtxt* ctxt) {
  if (pst == nullptr || ctxt == nullptr) return RFAILED;
  bool served = serves(spId);
  mgLayer().standIn().seen(pst, EVTMGTMGCOAXNREQ, spId, ctxt);
  return served ? ROK : RFAILED;
}

S16 MgUiMgtCntrlReq(Pst* pst, SpId spId, MgMgtCntrl* cntrl) {
  if (pst == nullptr || cntrl == nullptr) return RFAILED;
  MgStubAnswer how = mgLayer().standIn().requestAnswer();
  mgLayer().standIn().seen(pst, EVTMGTCNTRLREQ, spId, cntrl);
  return answer(spId, *cntrl, how, cmPkMgtCntrlCfm, MuLiMgtCntrlCfm);
}

S16 MgUiMgtAuditReq(Pst* pst, SpId spId, MgMgtAudit* audit) {
  if (pst == nullptr || audit == nullptr) return RFAILED;
  MgStubAnswer how = mgLayer().standIn().requestAnswer();
  mgLayer().standIn().seen(pst, EVTMGTAUDREQ, spId, audit);
  return answer(spId, *audit, how, cmPkMgtAuditCfm, MuLiMgtAuditCfm);
}

}  // extern "C"
