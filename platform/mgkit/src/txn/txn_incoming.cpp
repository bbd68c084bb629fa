// What the transaction layer does with what a peer sends, and with the
// application's replies to it: each request reaches the application once,
// repeats are answered from the reply cache or with Pending, our replies
// are acked, Pendings stretch our wait.
#include <algorithm>

#include "mgkit/mgco_values.h"
#include "txn/txn_layer.h"
#include "txn/txn_own.h"

namespace mgkit::txn {

namespace {

constexpr const char* kNoRoomText = "Insufficient resources";

}  // namespace

Arrivals TxnLayer::received(PeerKey key, const ViaPtr& via, MgMgcoMsg& msg) {
  Arrivals counts;
  if (!msg.body.type.pres || msg.body.type.val != MGT_TXN) return counts;
  MgMgcoTxnLst& tl = msg.body.u.tl;
  Peer* peer = find(key);
  if (peer == nullptr || !tl.num.pres || tl.txns == nullptr) {
    tl.num.val = 0;  // nothing of an unknown peer goes up
    return counts;
  }
  U16 kept = 0;
  for (U16 i = 0; i < tl.num.val; ++i) {
    MgMgcoTxn* t = tl.txns[i];
    if (t == nullptr || !t->type.pres) continue;
    bool keep = false;
    switch (t->type.val) {
      case MGT_TXNREQ:
        keep = t->u.req.transId.pres && request(key, *peer, via, t->u.req.transId.val);
        break;
      case MGT_TXNREPLY:
        keep = t->u.reply.transId.pres && reply(key, *peer, via.get(), t->u.reply, counts);
        break;
      case MGT_TXNPEND:
        if (t->u.pend.transId.pres) pending(key, *peer, t->u.pend.transId.val, counts);
        break;
      case MGT_TXNRSPACK:
        acked(*peer, t->u.rspAck);
        break;
      default:
        break;
    }
    if (keep) tl.txns[kept++] = t;  // what is dropped stays in the message's memory
  }
  tl.num.val = kept;
  return counts;
}

bool TxnLayer::request(PeerKey key, Peer& peer, const ViaPtr& via, U32 id) {
  auto it = peer.incoming.find(id);
  if (it != peer.incoming.end()) {
    Incoming& in = it->second;
    // A repeat is answered back the way it came.
    if (in.state == InState::Executing) {
      PendingTxn pend(id);
      ++in.pendingsSent;
      sink_.sendOwn(key, via.get(), pend.txn);
    } else if (in.state == InState::Replied) {
      sink_.resend(key, via.get(), *in.reply);
    }
    return false;  // an acked id is a stray copy: nothing to say
  }
  if (outstanding() >= limits_.maxOutstanding) {
    ErrorReplyTxn refusal(id, kErrInsufficientResources, kNoRoomText);
    sink_.sendOwn(key, via.get(), refusal.txn);
    return false;
  }
  Incoming& in = peer.incoming[id];
  in.since = clock_.now();
  in.via = via;
  ++executingCount_;
  arm(key, Kind::In, id, &in.due, in.since + kProvisionalResponseMs);
  return true;
}

bool TxnLayer::reply(PeerKey key, Peer& peer, const Via* via, const MgMgcoTxnReply& r, Arrivals& counts) {
  const U32 id = r.transId.val;
  auto it = peer.outgoing.find(id);
  const bool ours = it != peer.outgoing.end();
  // A final reply after a Pending is confirmed at once, as one that asks.
  if (r.immAck.pres || (ours && it->second.pendings > 0)) {
    AckTxn ack(id);
    sink_.sendOwn(key, via, ack.txn);
  }
  if (!ours) {
    ++counts.strayReplies;  // a repeat, or too late: the application heard already
    return false;
  }
  Outgoing& out = it->second;
  if (out.resends == 0 && out.pendings == 0) peer.rtt.sample(clock_.now() - out.sentAt);
  disarm(key, Kind::Out, id, out.due);
  peer.outgoing.erase(it);
  --outgoingCount_;
  ++counts.replies;
  return true;
}

void TxnLayer::pending(PeerKey key, Peer& peer, U32 id, Arrivals& counts) {
  auto it = peer.outgoing.find(id);
  if (it == peer.outgoing.end()) {
    ++counts.strayReplies;
    return;
  }
  Outgoing& out = it->second;
  ++out.pendings;
  // The peer works on it: no more resends; past the limit it is given up
  // at once.
  const Millis wait = out.pendings > kMaxPendingsReceived ? 0 : kLongTimerMs;
  arm(key, Kind::Out, id, &out.due, clock_.now() + wait);
}

void TxnLayer::acked(Peer& peer, const MgMgcoTxnRspAck& acks) {
  if (!acks.num.pres || acks.acks == nullptr) return;
  const U16 items = std::min(acks.num.val, kMaxAckItems);
  for (U16 i = 0; i < items; ++i) {
    const MgMgcoTxnAck* a = acks.acks[i];
    if (a == nullptr || !a->first.pres) continue;
    const U32 first = a->first.val;
    const U32 last = a->last.pres ? std::max(a->last.val, first) : first;
    // Walks the cache, not the range: a range from the wire may be huge.
    for (auto it = peer.incoming.lower_bound(first); it != peer.incoming.end() && it->first <= last; ++it) {
      if (it->second.state != InState::Replied) continue;
      it->second.state = InState::Acked;  // its id stays to drop stray copies
      it->second.reply.reset();
    }
  }
}

ViaPtr TxnLayer::prepareReply(PeerKey key, MgMgcoTxnReply& r) {
  Peer* peer = find(key);
  if (peer == nullptr || !r.transId.pres) return nullptr;
  auto it = peer->incoming.find(r.transId.val);
  if (it == peer->incoming.end() || it->second.state != InState::Executing) return nullptr;
  // Who sent Pending asks for the ack of the final reply.
  if (it->second.pendingsSent > 0) r.immAck.pres = PRSNT_NODEF;
  return it->second.via;
}

ViaPtr TxnLayer::pendingByUser(PeerKey key, U32 id) {
  Peer* peer = find(key);
  if (peer == nullptr) return nullptr;
  auto it = peer->incoming.find(id);
  if (it == peer->incoming.end() || it->second.state != InState::Executing) return nullptr;
  ++it->second.pendingsSent;
  return it->second.via;
}

void TxnLayer::replySent(PeerKey key, U32 id, CopyPtr copy) {
  Peer* peer = find(key);
  if (peer == nullptr) return;
  auto it = peer->incoming.find(id);
  if (it == peer->incoming.end() || it->second.state != InState::Executing) return;
  Incoming& in = it->second;
  in.state = InState::Replied;
  in.reply = std::move(copy);
  --executingCount_;
  arm(key, Kind::In, id, &in.due, clock_.now() + kLongTimerMs);
  cached_.insert({in.due, key, id});
  evictCached();
}

void TxnLayer::evictCached() {
  while (cached_.size() > limits_.maxCachedReplies && !cached_.empty()) {
    auto [due, key, id] = *cached_.begin();
    Peer* peer = find(key);
    if (peer == nullptr || peer->incoming.count(id) == 0) {
      cached_.erase(cached_.begin());
      continue;
    }
    dropIncoming(key, *peer, peer->incoming.find(id));  // the oldest reply goes first
  }
}

void TxnLayer::expireIncoming(PeerKey key, Peer& peer, U32 id, Incoming& in) {
  const Millis now = clock_.now();
  if (in.state == InState::Executing && now - in.since < kLongTimerMs) {
    PendingTxn pend(id);
    ++in.pendingsSent;
    arm(key, Kind::In, id, &in.due, now + kPendingRepeatMs);
    sink_.sendOwn(key, in.via.get(), pend.txn);
    return;
  }
  // A reply kept the long timer, or a request the application never
  // answered: forgotten.
  dropIncoming(key, peer, peer.incoming.find(id));
}

void TxnLayer::dropIncoming(PeerKey key, Peer& peer, std::map<U32, Incoming>::iterator it) {
  Incoming& in = it->second;
  disarm(key, Kind::In, it->first, in.due);
  if (in.state == InState::Executing)
    --executingCount_;
  else
    cached_.erase({in.due, key, it->first});
  peer.incoming.erase(it);
}

}  // namespace mgkit::txn
