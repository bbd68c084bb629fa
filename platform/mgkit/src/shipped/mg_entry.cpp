// The H.248 layer's entry points in the shipped library: straight to its
// own handlers.
#include "h248/mg_ui.h"
#include "mgkit/mg_layer.h"
#include "mngmt/mg_mngmt.h"
#include "system/task_services.h"

using mgkit::mgLayer;
using mgkit::serve;

extern "C" {

// Starts the layer and ties its reset to the end of this task, named by entity and instance. The
// lambda captures nothing and reaches the layer through mgLayer() when it runs. Region and reason
// are not used.
S16 mgActvInit(Ent ent, Inst inst, Region, Reason) {
  mgLayer().start();
  // Its servers, peers and transactions go with the task.
  mgkit::atTaskEnd(ent, inst, [] { mgLayer().reset(); });
  return ROK;
}

// The management entries differ in the handler constant they give to serve, which gets the layer,
// the post structure and the record.
S16 MgMiLmgCfgReq(Pst* pst, MgMngmt* cfg) { return serve(mgkit::kMgConfigure, mgLayer(), pst, cfg); }
S16 MgMiLmgCntrlReq(Pst* pst, MgMngmt* cntrl) { return serve(mgkit::kMgControl, mgLayer(), pst, cntrl); }
S16 MgMiLmgStaReq(Pst* pst, MgMngmt* sta) { return serve(mgkit::kMgStatus, mgLayer(), pst, sta); }
S16 MgMiLmgStsReq(Pst* pst, Action action, MgMngmt* sts) {
  // The action goes last here, after the record, although the C signature has it before.
  return serve(mgkit::kMgStatistics, mgLayer(), pst, sts, action);
}

// Binding passes the user's own id as well as the provider's. The calls below name the binding by
// spId alone.
S16 MgUiMgtBndReq(Pst* pst, SuId suId, SpId spId) { return mgkit::userBind(mgLayer(), pst, suId, spId); }
// The reason is dropped; the layer is told just which binding ends.
S16 MgUiMgtUbndReq(Pst* pst, SpId spId, Reason) { return mgkit::userUnbind(mgLayer(), pst, spId); }
// Passes the message pointer on as it came and returns userTxn's result unchanged; the entries
// below follow the same pattern.
S16 MgUiMgtMgcoTxnReq(Pst* pst, SpId spId, MgMgcoMsg* msg) {
  return mgkit::userTxn(mgLayer(), pst, spId, msg);
}
S16 MgUiMgtMgcoErrReq(Pst* pst, SpId spId, MgMgcoInd* err) {
  return mgkit::userErr(mgLayer(), pst, spId, err);
}
S16 MgUiMgtMgcoCmdReq(Pst* pst, SpId spId, MgMgcoCommand* cmd) {
  return mgkit::userCmd(mgLayer(), pst, spId, cmd);
}
S16 MgUiMgtMgcoUpdCtxtReq(Pst* pst, SpId spId, MgMgcoUpdateCntxt* upd) {
  return mgkit::userUpdCtxt(mgLayer(), pst, spId, upd);
}
S16 MgUiMgtMgcoAxnReq(Pst* pst, SpId spId, MgMgcoCtxt* ctxt) {
  return mgkit::userAxn(mgLayer(), pst, spId, ctxt);
}
S16 MgUiMgtCntrlReq(Pst* pst, SpId spId, MgMgtCntrl* cntrl) {
  return mgkit::userCntrl(mgLayer(), pst, spId, cntrl);
}
S16 MgUiMgtAuditReq(Pst* pst, SpId spId, MgMgtAudit* audit) {
  return mgkit::userAudit(mgLayer(), pst, spId, audit);
}

}  // extern "C"
