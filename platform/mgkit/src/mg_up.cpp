// Received traffic of the H.248 layer: from the wire, injected by tests or
// looped back, handed up to the user of the SAP.
#include "mg_up.h"

#include "mg_standin.h"
#include "mgco_carry.h"
#include "mgkit/ss_util.h"
#include "wire/wire_thread.h"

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
// direct call is called on the layer's own thread: at once when that
// thread serves the sockets (wire_thread.h), else from its task
// (mg_ui_dispatch), so that no user code runs on the transport's thread,
// whose timers go on.
template <typename T, typename Pack, typename Call>
S16 upFromWire(SpId spId, T* obj, Event event, Pack pack, Call call) {
  if (obj == nullptr) return RFAILED;
  auto user = MgStandIn::instance().user(spId);
  if (!user) return RFAILED;
  if (user->pst.selector == 0) return pack(&user->pst, user->suId, obj);
  mgkit::wire::HandUpHere here;
  if (here.usable()) return mgkit::sendUp(user->pst, pack, call, user->suId, obj);
  return mgkit::postToLayer(event, spId, obj);
}

// Hands up what postToLayer posted: the structure itself.
template <typename T>
void takePosted(Buffer* mBuf, S16 (*upTo)(SpId, T*)) {
  mgkit::BufferPtr msg(mBuf);
  S16 spId = 0;
  void* obj = nullptr;
  if (SUnpkS16(&spId, msg.get()) != ROK || mgkit::unpackOwned(msg.get(), &obj) != ROK) return;
  msg.reset();
  if (upTo(spId, static_cast<T*>(obj)) != ROK) mgkit::Carry<T>::del(static_cast<T*>(obj));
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
  return upFromWire(spId, msg, EVTMGTMGCOTXNIND, cmPkMgtMgcoTxnInd, MuLiMgtMgcoTxnInd);
}
S16 upTxnStaFromWire(SpId spId, MgMgcoInd* ind) {
  return upFromWire(spId, ind, EVTMGTMGCOTXNSTAIND, cmPkMgtMgcoTxnStaInd, MuLiMgtMgcoTxnStaInd);
}
// A status is the caller's: it travels as its bytes.
S16 upStaFromWire(SpId spId, MgMgtSta* sta) {
  auto user = MgStandIn::instance().user(spId);
  if (sta == nullptr || !user) return RFAILED;
  if (user->pst.selector != 0) {
    // In order with the transactions handed up at once.
    wire::HandUpHere here;
    if (here.usable()) return upSta(spId, sta);
  }
  Pst post = user->pst.selector == 0 ? user->pst : layerSelfPost();
  return cmPkMgtStaInd(&post, user->pst.selector == 0 ? user->suId : spId, sta);
}

template <typename T>
S16 postToLayer(Event event, SpId spId, T* obj) {
  Buffer* mBuf = nullptr;
  if (obj == nullptr || SGetMsg(0, 0, &mBuf) != ROK) return RFAILED;
  if (packOwned(mBuf, obj, [](void* p) { Carry<T>::del(static_cast<T*>(p)); }) != ROK) {
    SPutMsg(mBuf);
    return RFAILED;
  }
  SPkS16(spId, mBuf);  // cannot fail before the bounds of a message
  Pst self = layerSelfPost();
  self.event = event;
  SPstTsk(&self, mBuf);  // a task that is gone frees it, obj with it
  return ROK;
}
template S16 postToLayer(Event, SpId, MgMgcoMsg*);
template S16 postToLayer(Event, SpId, MgMgcoInd*);

bool takeFromLayer(const Pst& pst, Buffer* mBuf) {
  if (pst.srcEnt != ENTMG) return false;
  switch (pst.event) {
    case EVTMGTMGCOTXNIND:
      takePosted<MgMgcoMsg>(mBuf, upTxn);
      return true;
    case EVTMGTMGCOTXNSTAIND:
      takePosted<MgMgcoInd>(mBuf, upTxnSta);
      return true;
    case EVTMGTSTAIND:
      cmUnpkMgtStaInd([](Pst*, SuId spId, MgMgtSta* sta) { return upSta(spId, sta); }, const_cast<Pst*>(&pst), mBuf);
      return true;
    default:
      return false;
  }
}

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
