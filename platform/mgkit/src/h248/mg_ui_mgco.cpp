// The H.248 layer's handlers of its users' H.248 requests: transactions,
// controls and audits go to the exchange; each control and audit is confirmed
// with what became of it.
#include "h248/mg_ui.h"

#include <optional>

#include "mgkit/deferral.h"

namespace mgkit {

namespace {

// A copy of the request's record goes back with the status.
template <typename T, typename Pack, typename Call>
void confirmRecord(MgLayer& layer, SpId spId, T rec, U16 status, Reason reason, Pack pack, Call call) {
  auto user = layer.users().user(spId);
  if (!user) return;
  rec.status = status;
  sendUp(user->pst, pack, call, user->suId, &rec, reason);
}

template <typename T>
bool takes(MgLayer& layer, Pst* req, SpId spId, T* arg) {
  return req != nullptr && arg != nullptr && layer.users().bound(spId);
}

}  // namespace

S16 userTxn(MgLayer& layer, Pst* req, SpId spId, MgMgcoMsg* msg) {
  if (!takes(layer, req, spId, msg)) return RFAILED;
  DeferScope reports;  // what the exchange reports comes once it is done
  return layer.exchange().send(spId, msg);
}

S16 userErr(MgLayer& layer, Pst* req, SpId spId, MgMgcoInd* err) {
  if (!takes(layer, req, spId, err)) return RFAILED;
  mgUtlDelMgMgcoInd(err);
  return ROK;
}

S16 userCmd(MgLayer& layer, Pst* req, SpId spId, MgMgcoCommand* cmd) {
  return takes(layer, req, spId, cmd) ? ROK : RFAILED;
}

S16 userUpdCtxt(MgLayer& layer, Pst* req, SpId spId, MgMgcoUpdateCntxt* upd) {
  return takes(layer, req, spId, upd) ? ROK : RFAILED;
}

S16 userAxn(MgLayer& layer, Pst* req, SpId spId, MgMgcoCtxt* ctxt) {
  return takes(layer, req, spId, ctxt) ? ROK : RFAILED;
}

void confirmCntrl(MgLayer& layer, SpId spId, MgMgtCntrl rec, U16 status, Reason reason) {
  confirmRecord(layer, spId, rec, status, reason, cmPkMgtCntrlCfm, MuLiMgtCntrlCfm);
}

void confirmAudit(MgLayer& layer, SpId spId, MgMgtAudit rec, U16 status, Reason reason) {
  confirmRecord(layer, spId, rec, status, reason, cmPkMgtAuditCfm, MuLiMgtAuditCfm);
}

namespace {

std::optional<U32> peerNamed(const TknU32& peerId) {
  return peerId.pres ? std::optional<U32>(peerId.val) : std::nullopt;
}

// What the exchange did of a control; LCM_REASON_NOT_APPL when it was done.
U16 carryOut(exchange::Exchange& exchange, SpId spId, const MgMgtCntrl& c) {
  if (c.subAction != 0) return LCM_REASON_INVALID_SUBACTION;
  switch (c.action) {
    case MGT_CNTRL_END_TXN:
      if (!c.transId.pres || c.transId.val == 0) return LCM_REASON_INVALID_PAR_VAL;
      return exchange.endRequest(spId, peerNamed(c.peerId), c.transId.val);
    case MGT_CNTRL_END_ASSOC:
      return exchange.endAssociation(spId, peerNamed(c.peerId));
    default:
      return LCM_REASON_INVALID_ACTION;
  }
}

// The count of an audit into *count; LCM_REASON_NOT_APPL when it was made.
U16 countPending(exchange::Exchange& exchange, SpId spId, const MgMgtAudit& a, U32* count) {
  if (a.type != MGT_AUDIT_TXN_OUT && a.type != MGT_AUDIT_TXN_IN) return LCM_REASON_INVALID_PAR_VAL;
  txn::PeerFigures figures;
  const U16 why = exchange.pendingOf(spId, peerNamed(a.peerId), &figures);
  *count = a.type == MGT_AUDIT_TXN_OUT ? figures.pendingOut : figures.pendingIn;
  return why;
}

U16 statusOf(U16 why) { return why == LCM_REASON_NOT_APPL ? LCM_PRIM_OK : LCM_PRIM_NOK; }

}  // namespace

S16 userCntrl(MgLayer& layer, Pst* req, SpId spId, MgMgtCntrl* cntrl) {
  if (!takes(layer, req, spId, cntrl)) return RFAILED;
  const U16 why = carryOut(layer.exchange(), spId, *cntrl);
  confirmCntrl(layer, spId, *cntrl, statusOf(why), static_cast<Reason>(why));
  return ROK;
}

S16 userAudit(MgLayer& layer, Pst* req, SpId spId, MgMgtAudit* audit) {
  if (!takes(layer, req, spId, audit)) return RFAILED;
  MgMgtAudit answer = *audit;
  answer.count = 0;
  const U16 why = countPending(layer.exchange(), spId, *audit, &answer.count);
  confirmAudit(layer, spId, answer, statusOf(why), static_cast<Reason>(why));
  return ROK;
}

}  // namespace mgkit
