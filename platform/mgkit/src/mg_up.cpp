// Received traffic of the H.248 layer: from the wire, injected by tests or
// looped back, handed up to the user of the SAP.
#include "mg_up.h"

#include "mg_standin.h"
#include "mgkit/ss_util.h"

using mgkit::MgStandIn;

namespace {

template <typename T, typename Pack, typename Call>
S16 up(SpId spId, T* obj, Pack pack, Call call) {
  if (obj == nullptr) return RFAILED;
  auto user = MgStandIn::instance().user(spId);
  if (!user) return RFAILED;
  return mgkit::sendUp(user->pst, pack, call, user->suId, obj);
}

// A user coupled by message gets it posted from here; one coupled by
// direct call is called from the layer's own task (mg_ui_dispatch), so
// that no user code runs on the wire's thread and its timers go on.
template <typename T, typename Pack>
S16 upFromWire(SpId spId, T* obj, Pack pack) {
  if (obj == nullptr) return RFAILED;
  auto user = MgStandIn::instance().user(spId);
  if (!user) return RFAILED;
  if (user->pst.selector == 0) return pack(&user->pst, user->suId, obj);
  Pst self = mgkit::layerSelfPost();
  return pack(&self, spId, obj);
}

}  // namespace

namespace mgkit {

Pst layerSelfPost() {
  Pst self{};
  self.dstProcId = self.srcProcId = SFndProcId();
  self.dstEnt = self.srcEnt = ENTMG;
  return self;
}

S16 upTxn(SpId spId, MgMgcoMsg* msg) { return up(spId, msg, cmPkMgtMgcoTxnInd, MuLiMgtMgcoTxnInd); }
S16 upTxnSta(SpId spId, MgMgcoInd* ind) { return up(spId, ind, cmPkMgtMgcoTxnStaInd, MuLiMgtMgcoTxnStaInd); }
S16 upSta(SpId spId, MgMgtSta* sta) { return up(spId, sta, cmPkMgtStaInd, MuLiMgtStaInd); }

S16 upTxnFromWire(SpId spId, MgMgcoMsg* msg) {
  return upFromWire(spId, msg, cmPkMgtMgcoTxnInd);
}
S16 upTxnStaFromWire(SpId spId, MgMgcoInd* ind) {
  return upFromWire(spId, ind, cmPkMgtMgcoTxnStaInd);
}
S16 upStaFromWire(SpId spId, MgMgtSta* sta) { return upFromWire(spId, sta, cmPkMgtStaInd); }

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
