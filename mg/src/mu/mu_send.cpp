// The application's sends: one at a time per SAP (its send turn), handed
// to the lower interface on the SAP's post. The lower layer's result is
// returned; on a failure the caller still owns what it passed. A SAP that
// is configured but not bound refuses every send, with one line, and a
// transaction message so refused is also reported as the H.248 layer
// reports the refusals it makes.
#include <cstring>

#include "mgkit/mgt_mgco.h"
#include "mgkit/wire_status.h"
#include "mu/mu_layer.h"
#include "mu/mu_turn.h"

namespace {

constexpr char kNotBound[] = "its user SAP is not bound";

// What became of a send.
struct Sent {
  S16 ret = RFAILED;
  bool unbound = false;  // refused: the SAP is configured but not bound
};

// unconfigured: the text logged for an unconfigured SAP, or none.
template <typename T, typename Lower>
Sent sendOnSap(SuId suId, T* arg, Lower lower, const char* func, const char* unconfigured) {
  Sent sent;
  if (!muValidSap(suId)) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, " %s request on invalid sap[%d]", func, suId);
    return sent;
  }
  MuSapCb_t& sap = muData.sap[static_cast<std::size_t>(suId)];
  bool configured = false;
  {
    mu::SendTurn turn(sap);
    Pst pst{};
    SpId spId = 0;
    {
      zlq::MutexLock hold(sap.lock);
      configured = sap.st.configured != FALSE;
      sent.unbound = configured && sap.st.bndState != LMU_BND;
      pst = sap.st.liPst;
      spId = sap.st.spId;
    }
    if (configured && !sent.unbound) sent.ret = lower(&pst, spId, arg);
  }  // what the layer answered within the send reaches the application here
  if (!configured && unconfigured != nullptr) ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "%s", unconfigured);
  if (sent.unbound) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "%s: user SAP %d is not bound (zlq_cntrl_mu, ABND_ENA): request refused\n",
            func, suId);
  }
  return sent;
}

// One refusal status (MGT_IND_TXN_REFUSED, why as its text) for each
// transaction of msg, posted to this layer's own task, which hands it up as
// it hands up the H.248 layer's: on the stack's thread, after the send.
void reportRefused(SuId suId, const MgMgcoMsg& msg, const char* why) {
  if (msg.body.type.val != MGT_TXN || msg.body.u.tl.txns == nullptr) return;
  Pst self{};
  self.dstProcId = self.srcProcId = muInit.procId;
  self.dstEnt = self.srcEnt = muInit.ent;
  self.dstInst = self.srcInst = muInit.inst;
  self.region = muInit.region;
  self.pool = muInit.pool;
  for (U16 i = 0; i < msg.body.u.tl.num.val; ++i) {
    const MgMgcoTxn* t = msg.body.u.tl.txns[i];
    Ptr evnt = nullptr;
    if (t == nullptr || cmAllocEvnt(sizeof(MgMgcoInd), MG_MAXBLKSIZE, nullptr, &evnt) != ROK) continue;
    auto* ind = static_cast<MgMgcoInd*>(evnt);
    ind->transId = {PRSNT_NODEF, mgUtlTransIdOf(t)};
    ind->err.pres.pres = PRSNT_NODEF;
    ind->err.code = {PRSNT_NODEF, MGT_IND_TXN_REFUSED};
    // Read only: packing copies it into the event the task unpacks.
    ind->err.text = {PRSNT_NODEF, static_cast<U16>(std::strlen(why)),
                     reinterpret_cast<U8*>(const_cast<char*>(why))};
    if (cmPkMgtMgcoTxnStaInd(&self, suId, ind) != ROK) cmFreeMem(ind);
  }
}

constexpr const char* kUnconfigured = "  request on unconfigured sap";

}  // namespace

extern "C" {

S16 zlq_mgco_send_msg(SuId suId, MgMgcoMsg* msg) {
  const Sent sent =
      sendOnSap(suId, msg, MuLiMgtMgcoTxnReq, __func__, " zlq_mgco_send_msg request on unconfigured sap");
  if (sent.unbound && msg != nullptr) reportRefused(suId, *msg, kNotBound);
  return sent.ret;
}

S16 zlq_mgco_send_cmd(SuId suId, MgMgcoCommand* cmd) {
  return sendOnSap(suId, cmd, MuLiMgtMgcoCmdReq, __func__, " zlq_mgco_send_cmd request on unconfigured sap")
      .ret;
}

S16 zlq_mgco_send_err(SuId suId, MgMgcoInd* ind) {
  return sendOnSap(suId, ind, MuLiMgtMgcoErrReq, __func__, nullptr).ret;
}

S16 zlq_mgco_send_axn_req(SuId suId, MgMgcoCtxt* ctxt) {
  return sendOnSap(suId, ctxt, MuLiMgtMgcoAxnReq, __func__, kUnconfigured).ret;
}

S16 zlq_mgco_send_cntrl_req(SuId suId, MgMgtCntrl* cntrl) {
  return sendOnSap(suId, cntrl, MuLiMgtCntrlReq, __func__, kUnconfigured).ret;
}

S16 zlq_mgco_send_audit_req(SuId suId, MgMgtAudit* audit) {
  return sendOnSap(suId, audit, MuLiMgtAuditReq, __func__, kUnconfigured).ret;
}

}  // extern "C"
