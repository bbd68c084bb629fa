// The H.248 layer hands received traffic and reports up to the user bound
// to a provider SAP.
#pragma once

#include "mgkit/mgt_mgco.h"

namespace mgkit {

// Taken by the user on ROK; RFAILED (still the caller's) when spId is not
// bound or the user refuses it.
S16 upTxn(SpId spId, MgMgcoMsg* msg);
// Likewise a transaction status (taken on ROK) and a status (the caller's).
S16 upTxnSta(SpId spId, MgMgcoInd* ind);
S16 upSta(SpId spId, MgMgtSta* sta);

// The same from the wire: the user is never called on the caller's thread
// (a user coupled by direct call is called from the layer's task).
S16 upTxnFromWire(SpId spId, MgMgcoMsg* msg);
S16 upTxnStaFromWire(SpId spId, MgMgcoInd* ind);
S16 upStaFromWire(SpId spId, MgMgtSta* sta);

// A post from the layer's task to itself.
Pst layerSelfPost();

// Posts obj (an event structure) to the layer's own task, which hands it
// up to the user of spId as if received: the message carries the
// structure itself, which never leaves the process. Takes obj on ROK,
// also when the task is gone (then it is freed).
template <typename T>
S16 postToLayer(Event event, SpId spId, T* obj);

// Hands up what the layer posted to itself (postToLayer, upStaFromWire);
// false (message untouched) for another message.
bool takeFromLayer(const Pst& pst, Buffer* mBuf);

}  // namespace mgkit
