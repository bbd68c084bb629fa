// H.248, control and audit requests toward the H.248 layer, by the
// selector of the SAP's post: 0 packed to its task, 1 a direct call, 2 to 4
// refused by a stub.
#include "mgkit/mgt_mgco.h"
#include "mu/mu_layer.h"

namespace {

// Gives the number that the log lines print with %lx. The pointer is not followed, so logging a
// request does not depend on what it points to.
unsigned long address(const void* p) { return reinterpret_cast<unsigned long>(p); }

// The stub of a selector without a coupling.
template <typename... Args>
S16 improper(const char* request, Args...) {
  // Only the request's name is used, and the result is a plain failure for the table's caller to
  // pass on.
  ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Improper selector for %s\n", request);
  return RFAILED;
}

}  // namespace

extern "C" {

// The stubs have the signatures of the real requests so that they fit the same tables. They
// neither read nor free their arguments, so the caller still owns what it passed.
S16 PtLiMgtCntrlReq(Pst*, SpId, MgMgtCntrl*) { return improper("PtLiMgtCntrlReq"); }
S16 PtLiMgtAuditReq(Pst*, SpId, MgMgtAudit*) { return improper("PtLiMgtAuditReq"); }
S16 PtLiMgtMgcoTxnReq(Pst*, SpId, MgMgcoMsg*) { return improper("MuLiMgtMgcoTxnReq"); }
S16 PtLiMgtMgcoCmdReq(Pst*, SpId, MgMgcoCommand*) { return improper("PtLiMgtMgcoCmdReq"); }
S16 PtLiMgtMgcoUpdCtxtReq(Pst*, SpId, MgMgcoUpdateCntxt*) { return improper("PtLiMgtMgcoUpdCtxtReq"); }
S16 PtLiMgtMgcoErrReq(Pst*, SpId, MgMgcoInd*) { return improper("PtLiMgtMgcoErrReq"); }
S16 PtLiMgtMgcoAxnReq(Pst*, SpId, MgMgcoCtxt*) { return improper("PtLiMgtMgcoAxnReq"); }

}  // extern "C"

namespace {

// Ties each table's size to MU_MAX_MG_SEL, the bound muLiUsable checks, so an accepted selector is
// always a valid index. A shorter list would still compile and leave null entries to be called,
// which is why the stub is written out for 2, 3 and 4.
template <typename Fn>
using Table = Fn[MU_MAX_MG_SEL];

// A post with selector 1 calls MgUiMgtCntrlReq on the caller's own thread, before MuLiMgtCntrlReq
// returns; selector 3 reaches the stub and yields RFAILED.
constexpr Table<MgtCntrlReq> muLiMgtCntrlReqMt = {cmPkMgtCntrlReq, MgUiMgtCntrlReq, PtLiMgtCntrlReq,
                                                  PtLiMgtCntrlReq, PtLiMgtCntrlReq};
constexpr Table<MgtAuditReq> muLiMgtAuditReqMt = {cmPkMgtAuditReq, MgUiMgtAuditReq, PtLiMgtAuditReq,
                                                  PtLiMgtAuditReq, PtLiMgtAuditReq};
constexpr Table<MgtMgcoTxnReq> muLiMgtMgcoTxnReqMt = {cmPkMgtMgcoTxnReq, MgUiMgtMgcoTxnReq, PtLiMgtMgcoTxnReq,
                                                      PtLiMgtMgcoTxnReq, PtLiMgtMgcoTxnReq};
constexpr Table<MgtMgcoCmdReq> muLiMgtMgcoCmdReqMt = {cmPkMgtMgcoCmdReq, MgUiMgtMgcoCmdReq, PtLiMgtMgcoCmdReq,
                                                      PtLiMgtMgcoCmdReq, PtLiMgtMgcoCmdReq};
constexpr Table<MgtMgcoUpdCtxtReq> muLiMgtMgcoUpdCtxtReqMt = {cmPkMgtMgcoUpdCtxtReq, MgUiMgtMgcoUpdCtxtReq,
                                                              PtLiMgtMgcoUpdCtxtReq, PtLiMgtMgcoUpdCtxtReq,
                                                              PtLiMgtMgcoUpdCtxtReq};
constexpr Table<MgtMgcoErrReq> muLiMgtMgcoErrReqMt = {cmPkMgtMgcoErrReq, MgUiMgtMgcoErrReq, PtLiMgtMgcoErrReq,
                                                      PtLiMgtMgcoErrReq, PtLiMgtMgcoErrReq};
constexpr Table<MgtMgcoAxnReq> muLiMgtMgcoAxnReqMt = {cmPkMgtMgcoAxnReq, MgUiMgtMgcoAxnReq, PtLiMgtMgcoAxnReq,
                                                      PtLiMgtMgcoAxnReq, PtLiMgtMgcoAxnReq};

}  // namespace

extern "C" {

// The post is checked before its selector is used as an index: selector 4 passes and is refused by
// the stub, selector 5 is refused here. The chosen function's result is returned unchanged.
S16 MuLiMgtCntrlReq(Pst* pst, SpId spId, MgMgtCntrl* cntrl) {
  if (!muLiUsable(pst)) return RFAILED;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, " MuLiMgtCntrlReq spId= %d Cntrl pointer = 0x%lx\n", spId, address(cntrl));
  return muLiMgtCntrlReqMt[pst->selector](pst, spId, cntrl);
}

S16 MuLiMgtAuditReq(Pst* pst, SpId spId, MgMgtAudit* audit) {
  if (!muLiUsable(pst)) return RFAILED;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, " MuLiMgtAuditReq spId= %d Audit pointer = 0x%lx\n", spId, address(audit));
  return muLiMgtAuditReqMt[pst->selector](pst, spId, audit);
}

// Runs as the lower function of sendOnSap, with the SAP's send turn held but its mutex free, so a
// directly coupled layer can answer within the call. Here msg is neither checked nor freed.
S16 MuLiMgtMgcoTxnReq(Pst* pst, SpId spId, MgMgcoMsg* msg) {
  if (!muLiUsable(pst)) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, " MgcoTxnReq: Invalid PST or selector \n");
    return RFAILED;
  }
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, " MgcoTxnReq: spId= %d Txn pointer = 0x%lx\n", spId, address(msg));
  return muLiMgtMgcoTxnReqMt[pst->selector](pst, spId, msg);
}

S16 MuLiMgtMgcoCmdReq(Pst* pst, SpId spId, MgMgcoCommand* cmd) {
  if (!muLiUsable(pst)) return RFAILED;
  return muLiMgtMgcoCmdReqMt[pst->selector](pst, spId, cmd);
}

S16 MuLiMgtMgcoUpdCtxtReq(Pst* pst, SpId spId, MgMgcoUpdateCntxt* upd) {
  if (!muLiUsable(pst)) return RFAILED;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, " MuLiMgtMgcoUpdCtxtReq: spId= %d Cntxt pointer = 0x%lx\n", spId, address(upd));
  return muLiMgtMgcoUpdCtxtReqMt[pst->selector](pst, spId, upd);
}

// An RFAILED from here travels through sendOnSap to the caller of zlq_mgco_send_err, which then
// still owns err.
S16 MuLiMgtMgcoErrReq(Pst* pst, SpId spId, MgMgcoInd* err) {
  if (!muLiUsable(pst)) return RFAILED;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, " MuLiMgtMgcoErrReq: spId= %d ErrReq pointer = 0x%lx\n", spId, address(err));
  return muLiMgtMgcoErrReqMt[pst->selector](pst, spId, err);
}

S16 MuLiMgtMgcoAxnReq(Pst* pst, SpId spId, MgMgcoCtxt* ctxt) {
  if (!muLiUsable(pst)) return RFAILED;
  return muLiMgtMgcoAxnReqMt[pst->selector](pst, spId, ctxt);
}

}  // extern "C"
