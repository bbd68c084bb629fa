// Received traffic of the H.248 layer: from the exchange, injected by tests or
// looped back, handed up to the user of the SAP.
#include "h248/mg_up.h"

#include "mgkit/ss_util.h"
#include "packing/mgt_pack.h"
#include "records/mgco_carry.h"

namespace mgkit {

namespace {

// Hands up what postToLayer posted: the structure itself.
template <typename T, typename Up>
void takeOwned(Buffer* mBuf, Up up) {
  BufferPtr msg(mBuf);
  S16 spId = 0;
  void* obj = nullptr;
  if (SUnpkS16(&spId, msg.get()) != ROK || unpackOwned(msg.get(), &obj) != ROK) return;
  msg.reset();
  if (up(spId, static_cast<T*>(obj)) != ROK) Carry<T>::del(static_cast<T*>(obj));
}

}  // namespace

template <typename T, typename Pack, typename Call>
S16 UpToUsers::up(SpId spId, T* obj, Pack pack, Call call) {
  if (obj == nullptr) return RFAILED;
  auto user = saps_.user(spId);
  if (!user) return RFAILED;
  return sendUp(user->pst, pack, call, user->suId, obj);
}

// A user coupled by message gets it posted from here; one coupled by
// direct call is called on the layer's own thread: at once when that
// thread serves the sockets (mg_thread.h), else from its task
// (mg_ui_dispatch), so that no user code runs on the transport's thread,
// whose timers go on.
template <typename T, typename Pack, typename Call>
S16 UpToUsers::upFromExchange(SpId spId, T* obj, Event event, Pack pack, Call call) {
  if (obj == nullptr) return RFAILED;
  auto user = saps_.user(spId);
  if (!user) return RFAILED;
  if (user->pst.selector == 0) return pack(&user->pst, user->suId, obj);
  HandUpHere here(thread_);
  if (here.usable()) return sendUp(user->pst, pack, call, user->suId, obj);
  return postToLayer(event, spId, obj);
}

Pst layerSelfPost() {
  Pst self{};
  self.dstProcId = self.srcProcId = SFndProcId();
  self.dstEnt = self.srcEnt = ENTMG;
  return self;
}

S16 UpToUsers::txn(SpId spId, MgMgcoMsg* msg) { return up(spId, msg, cmPkMgtMgcoTxnInd, MuLiMgtMgcoTxnInd); }
S16 UpToUsers::txnSta(SpId spId, MgMgcoInd* ind) {
  return up(spId, ind, cmPkMgtMgcoTxnStaInd, MuLiMgtMgcoTxnStaInd);
}
S16 UpToUsers::sta(SpId spId, MgMgtSta* sta) { return up(spId, sta, cmPkMgtStaInd, MuLiMgtStaInd); }

S16 UpToUsers::txnFromExchange(SpId spId, MgMgcoMsg* msg) {
  return upFromExchange(spId, msg, EVTMGTMGCOTXNIND, cmPkMgtMgcoTxnInd, MuLiMgtMgcoTxnInd);
}
S16 UpToUsers::txnStaFromExchange(SpId spId, MgMgcoInd* ind) {
  return upFromExchange(spId, ind, EVTMGTMGCOTXNSTAIND, cmPkMgtMgcoTxnStaInd, MuLiMgtMgcoTxnStaInd);
}
// A status is the caller's: it travels as its bytes.
S16 UpToUsers::staFromExchange(SpId spId, MgMgtSta* s) {
  auto user = saps_.user(spId);
  if (s == nullptr || !user) return RFAILED;
  if (user->pst.selector != 0) {
    // In order with the transactions handed up at once.
    HandUpHere here(thread_);
    if (here.usable()) return sta(spId, s);
  }
  Pst post = user->pst.selector == 0 ? user->pst : layerSelfPost();
  return cmPkMgtStaInd(&post, user->pst.selector == 0 ? user->suId : spId, s);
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

bool UpToUsers::takePosted(const Pst& pst, Buffer* mBuf) {
  if (pst.srcEnt != ENTMG) return false;
  switch (pst.event) {
    case EVTMGTMGCOTXNIND:
      takeOwned<MgMgcoMsg>(mBuf, [this](SpId spId, MgMgcoMsg* msg) { return txn(spId, msg); });
      return true;
    case EVTMGTMGCOTXNSTAIND:
      takeOwned<MgMgcoInd>(mBuf, [this](SpId spId, MgMgcoInd* ind) { return txnSta(spId, ind); });
      return true;
    case EVTMGTSTAIND: {
      // Posted as its bytes by staFromExchange, with the SAP's id.
      S16 spId = 0;
      MgMgtSta posted{};
      unpackAndCall(
          const_cast<Pst*>(&pst), mBuf,
          [&](Buffer* m) {
            S16 r = SUnpkS16(&spId, m);
            return r == ROK ? unpackBytes(m, posted) : r;
          },
          [&] { return sta(spId, &posted); });
      return true;
    }
    default:
      return false;
  }
}

}  // namespace mgkit
