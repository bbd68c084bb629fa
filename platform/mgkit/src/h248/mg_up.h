// The H.248 layer hands received traffic and reports up to the user bound
// to a provider SAP.
#pragma once

#include "h248/mg_thread.h"
#include "h248/user_saps.h"
#include "mgkit/mgt_mgco.h"

namespace mgkit {

class UpToUsers {
 public:
  // saps: who is bound; thread: the layer's, which may hand up at once.
  UpToUsers(UserSaps& saps, LayerThread& thread) : saps_(saps), thread_(thread) {}

  // Taken by the user on ROK; RFAILED (still the caller's) when spId is
  // not bound or the user refuses it.
  S16 txn(SpId spId, MgMgcoMsg* msg);
  // Likewise a transaction status (taken on ROK) and a status (the caller's).
  S16 txnSta(SpId spId, MgMgcoInd* ind);
  S16 sta(SpId spId, MgMgtSta* sta);

  // The same from the exchange: the user is never called on the transport's
  // thread (a user coupled by direct call is called from the layer's task).
  S16 txnFromExchange(SpId spId, MgMgcoMsg* msg);
  S16 txnStaFromExchange(SpId spId, MgMgcoInd* ind);
  S16 staFromExchange(SpId spId, MgMgtSta* sta);

  // Hands up what the layer posted to itself (postToLayer, staFromExchange);
  // false (message untouched) for another message.
  bool takePosted(const Pst& pst, Buffer* mBuf);

 private:
  template <typename T, typename Pack, typename Call>
  S16 up(SpId spId, T* obj, Pack pack, Call call);
  template <typename T, typename Pack, typename Call>
  S16 upFromExchange(SpId spId, T* obj, Event event, Pack pack, Call call);

  UserSaps& saps_;
  LayerThread& thread_;
};

// A post from the layer's task to itself.
Pst layerSelfPost();

// Posts obj (an event structure) to the layer's own task, which hands it
// up to the user of spId as if received: the message carries the
// structure itself, which never leaves the process. Takes obj on ROK,
// also when the task is gone (then it is freed).
template <typename T>
S16 postToLayer(Event event, SpId spId, T* obj);

}  // namespace mgkit
