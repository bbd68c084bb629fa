// Received traffic of the H.248 layer: from the wire, injected by tests or
// looped back, handed up to the user of the SAP.
#include "mg_up.h"

#include "mg_standin.h"

using mgkit::MgStandIn;

namespace {

template <typename T, typename Pack, typename Call>
S16 up(SpId spId, T* obj, Pack pack, Call call) {
  if (obj == nullptr) return RFAILED;
  auto user = MgStandIn::instance().user(spId);
  if (!user) return RFAILED;
  return mgkit::sendUp(user->pst, pack, call, user->suId, obj);
}

}  // namespace

namespace mgkit {

S16 upTxn(SpId spId, MgMgcoMsg* msg) { return up(spId, msg, cmPkMgtMgcoTxnInd, MuLiMgtMgcoTxnInd); }
S16 upTxnSta(SpId spId, MgMgcoInd* ind) { return up(spId, ind, cmPkMgtMgcoTxnStaInd, MuLiMgtMgcoTxnStaInd); }
S16 upSta(SpId spId, MgMgtSta* sta) { return up(spId, sta, cmPkMgtStaInd, MuLiMgtStaInd); }

}  // namespace mgkit

extern "C" {

#ifdef MGKIT_TEST_HOOKS
S16 mgStubInjectTxn(SpId spId, MgMgcoMsg* msg) { return mgkit::upTxn(spId, msg); }
S16 mgStubInjectCmd(SpId spId, MgMgcoCommand* cmd) {
  return up(spId, cmd, cmPkMgtMgcoCmdInd, MuLiMgtMgcoCmdInd);
}
S16 mgStubInjectUpdCtxt(SpId spId, MgMgcoUpdateCntxt* upd) {
  return up(spId, upd, cmPkMgtMgcoUpdCtxtInd, MuLiMgtMgcoUpdCtxtInd);
}
S16 mgStubInjectTxnSta(SpId spId, MgMgcoInd* ind) { return mgkit::upTxnSta(spId, ind); }
S16 mgStubInjectSta(SpId spId, MgMgtSta* sta) { return mgkit::upSta(spId, sta); }
#endif  // MGKIT_TEST_HOOKS

}  // extern "C"
