// The application's sends: one at a time per SAP (its send turn), handed
// to the lower interface on the SAP's post. The lower layer's result is returned; on a
// failure the caller still owns what it passed.
#include "mgkit/mgt_mgco.h"
#include "mu/mu_layer.h"
#include "mu/mu_turn.h"

namespace {

// refusal: the text logged for an unconfigured SAP, or none.
template <typename T, typename Lower>
S16 sendOnSap(SuId suId, T* arg, Lower lower, const char* func, const char* refusal) {
  if (!muValidSap(suId)) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, " %s request on invalid sap[%d]", func, suId);
    return RFAILED;
  }
  MuSapCb_t& sap = muData.sap[static_cast<std::size_t>(suId)];
  bool configured = false;
  S16 ret = RFAILED;
  {
    mu::SendTurn turn(sap);
    Pst pst{};
    SpId spId = 0;
    {
      zlq::MutexLock hold(sap.lock);
      configured = sap.st.configured != FALSE;
      pst = sap.st.liPst;
      spId = sap.st.spId;
    }
    if (configured) ret = lower(&pst, spId, arg);
  }  // what the layer answered within the send reaches the application here
  if (!configured && refusal != nullptr) ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "%s", refusal);
  return ret;
}

constexpr const char* kUnconfigured = "  request on unconfigured sap";

}  // namespace

extern "C" {

S16 zlq_mgco_send_msg(SuId suId, MgMgcoMsg* msg) {
  return sendOnSap(suId, msg, MuLiMgtMgcoTxnReq, __func__, " zlq_mgco_send_msg request on unconfigured sap");
}

S16 zlq_mgco_send_cmd(SuId suId, MgMgcoCommand* cmd) {
  return sendOnSap(suId, cmd, MuLiMgtMgcoCmdReq, __func__, " zlq_mgco_send_cmd request on unconfigured sap");
}

S16 zlq_mgco_send_err(SuId suId, MgMgcoInd* ind) {
  return sendOnSap(suId, ind, MuLiMgtMgcoErrReq, __func__, nullptr);
}

S16 zlq_mgco_send_axn_req(SuId suId, MgMgcoCtxt* ctxt) {
  return sendOnSap(suId, ctxt, MuLiMgtMgcoAxnReq, __func__, kUnconfigured);
}

S16 zlq_mgco_send_cntrl_req(SuId suId, MgMgtCntrl* cntrl) {
  return sendOnSap(suId, cntrl, MuLiMgtCntrlReq, __func__, kUnconfigured);
}

S16 zlq_mgco_send_audit_req(SuId suId, MgMgtAudit* audit) {
  return sendOnSap(suId, audit, MuLiMgtAuditReq, __func__, kUnconfigured);
}

}  // extern "C"
