// The H.248 layer's handlers of its users' H.248 requests: transactions go
// to the wire; control and audit requests are confirmed.
#include "mg_ui.h"
#include "mgkit/deferral.h"
#include "mgkit/ss_util.h"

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
  DeferScope reports;  // what the wire reports comes once it is done
  return layer.wire().send(spId, msg);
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

S16 userCntrl(MgLayer& layer, Pst* req, SpId spId, MgMgtCntrl* cntrl) {
  if (!takes(layer, req, spId, cntrl)) return RFAILED;
  confirmCntrl(layer, spId, *cntrl, LCM_PRIM_OK, LCM_REASON_NOT_APPL);
  return ROK;
}

S16 userAudit(MgLayer& layer, Pst* req, SpId spId, MgMgtAudit* audit) {
  if (!takes(layer, req, spId, audit)) return RFAILED;
  confirmAudit(layer, spId, *audit, LCM_PRIM_OK, LCM_REASON_NOT_APPL);
  return ROK;
}

}  // namespace mgkit
