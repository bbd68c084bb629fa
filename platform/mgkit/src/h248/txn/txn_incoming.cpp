// What the transaction layer does with what a peer sends, and with the
// application's replies to it: each request reaches the application once,
// repeats are answered from the reply cache or with Pending, our replies
// are acked, Pendings stretch our wait.
#include <algorithm>

#include "h248/txn/txn_layer.h"
#include "h248/txn/txn_own.h"

namespace mgkit::txn {

namespace {

constexpr const char* kReservedIdText = "Transaction id 0 is reserved";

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
        keep = t->u.req.transId.pres && request(key, *peer, via, t->u.req.transId.val, counts);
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

TxnLayer::Incoming* TxnLayer::admit(PeerKey key, Peer& peer, const ViaPtr& via, U32 id, Arrivals& counts) {
  if (id == 0) {
    // H.248.1 8.1.1: id 0 stands for a missing one; the error goes back
    // under it, and nothing runs.
    ErrorReplyTxn error(0, kErrTransactionSyntax, kReservedIdText);
    sink_.sendOwn(key, via.get(), error.txn);
    return nullptr;
  }
  auto it = peer.incoming.find(id);
  if (it != peer.incoming.end()) {
    repeated(key, via, id, it->second);
    return nullptr;
  }
  // D.1.1: what is answered is never forgotten before LONG-TIMER, so the
  // cache is bounded by refusing what is new. A refusal is kept like any
  // reply; without room even for that, a request gets no answer and its
  // repeat is judged anew.
  if (peer.incoming.size() >= limits_.maxCachedReplies * kKeptIdsPerCachedReply) {
    ++counts.unanswered;
    return nullptr;
  }
  return &peer.incoming[id];
}

void TxnLayer::refuse(PeerKey key, Incoming& in, const Via* via, U32 id, U16 code) {
  in.state = InState::Refused;
  in.refusal = code;
  arm(key, Kind::In, id, &in.due, clock_.now() + kLongTimerMs);
  ErrorReplyTxn refusal(id, code, errorText(code));
  sink_.sendOwn(key, via, refusal.txn);
}

bool TxnLayer::request(PeerKey key, Peer& peer, const ViaPtr& via, U32 id, Arrivals& counts) {
  Incoming* in = admit(key, peer, via, id, counts);
  if (in == nullptr) return false;
  if (outstanding() >= limits_.maxOutstanding || peer.replying >= limits_.maxCachedReplies) {
    refuse(key, *in, via.get(), id, kErrInsufficientResources);
    return false;
  }
  in->via = via;
  ++peer.replying;
  ++executingCount_;
  arm(key, Kind::In, id, &in->due, clock_.now() + kProvisionalResponseMs);
  return true;
}

Arrivals TxnLayer::brokenRequest(PeerKey key, const ViaPtr& via, U32 id, U16 code) {
  Arrivals counts;
  Peer* peer = find(key);
  if (peer == nullptr) return counts;
  // One transaction, one answer: its repeats get this error too.
  if (Incoming* in = admit(key, *peer, via, id, counts)) refuse(key, *in, via.get(), id, code);
  return counts;
}

// A repeat is answered back the way it came (H.248.1 D.1.1, D.1.4).
void TxnLayer::repeated(PeerKey key, const ViaPtr& via, U32 id, Incoming& in) {
  switch (in.state) {
    case InState::Executing: {
      PendingTxn pend(id);
      ++in.pendingsSent;
      sink_.sendOwn(key, via.get(), pend.txn);
      break;
    }
    case InState::Replied:
      // A reply that never went out is kept LONG-TIMER from its first
      // sending.
      if (sink_.resend(key, via.get(), *in.reply) && !in.sent) {
        in.sent = true;
        arm(key, Kind::In, id, &in.due, clock_.now() + kLongTimerMs);
      }
      break;
    case InState::Refused: {
      ErrorReplyTxn refusal(id, in.refusal, errorText(in.refusal));
      sink_.sendOwn(key, via.get(), refusal.txn);
      break;
    }
    case InState::Acked:
      break;  // a stray copy: nothing to say (D.1.2.2)
  }
}

bool TxnLayer::reply(PeerKey key, Peer& peer, const Via* via, const MgMgcoTxnReply& r, Arrivals& counts) {
  const U32 id = r.transId.val;
  auto it = peer.outgoing.find(id);
  const bool ours = it != peer.outgoing.end();
  // D.1.4: a final reply after a Pending is confirmed at once, as one
  // that asks.
  if (r.immAck.pres || (ours && it->second.pended)) {
    AckTxn ack(id);
    sink_.sendOwn(key, via, ack.txn);
  }
  if (!ours) {
    ++counts.strayReplies;  // a repeat, or too late: the application heard already
    return false;
  }
  Outgoing& out = it->second;
  if (out.resends == 0 && !out.pended) peer.rtt.sample(clock_.now() - out.sentAt);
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
  // D.1.4: the peer works on it; resent at the long interval from now on,
  // so that a lost reply is asked for again. A peer that keeps sending
  // Pending is never given up.
  out.pended = true;
  out.heard = clock_.now();
  arm(key, Kind::Out, id, &out.due, out.heard + kLongResendMs);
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
      Incoming& in = it->second;
      // D.1.1: the id stays LONG-TIMER from the reply to drop stray copies.
      if (in.state == InState::Replied) stopReplying(peer, in, InState::Acked);
      if (in.state == InState::Refused) in.state = InState::Acked;
    }
  }
}

TxnLayer::Incoming* TxnLayer::executingIn(PeerKey key, U32 id) {
  Peer* peer = find(key);
  if (peer == nullptr) return nullptr;
  auto it = peer->incoming.find(id);
  return it != peer->incoming.end() && it->second.state == InState::Executing ? &it->second : nullptr;
}

ViaPtr TxnLayer::prepareReply(PeerKey key, MgMgcoTxnReply& r) {
  Incoming* in = r.transId.pres ? executingIn(key, r.transId.val) : nullptr;
  if (in == nullptr) return nullptr;
  // Who sent Pending asks for the ack of the final reply.
  if (in->pendingsSent > 0) r.immAck.pres = PRSNT_NODEF;
  return in->via;
}

ViaPtr TxnLayer::pendingByUser(PeerKey key, U32 id) {
  Incoming* in = executingIn(key, id);
  if (in == nullptr) return nullptr;
  ++in->pendingsSent;
  return in->via;
}

void TxnLayer::replySent(PeerKey key, U32 id, CopyPtr copy, bool sent) {
  Incoming* in = executingIn(key, id);
  if (in == nullptr) return;
  // D.1.1: kept LONG-TIMER, for a repeat to get it, even one that comes
  // another way because this one failed.
  in->state = InState::Replied;
  in->reply = std::move(copy);
  in->sent = sent;
  --executingCount_;
  arm(key, Kind::In, id, &in->due, clock_.now() + kLongTimerMs);
}

void TxnLayer::stopReplying(Peer& peer, Incoming& in, InState next) {
  if (in.state == InState::Executing) --executingCount_;
  --peer.replying;
  in.state = next;
  in.reply.reset();
}

void TxnLayer::expireIncoming(PeerKey key, Peer& peer, U32 id, Incoming& in) {
  if (in.state == InState::Executing) {
    // D.1.4: however long the application takes, its request stays, with a
    // Pending now and then, until its reply is sent.
    PendingTxn pend(id);
    ++in.pendingsSent;
    arm(key, Kind::In, id, &in.due, clock_.now() + kPendingRepeatMs);
    sink_.sendOwn(key, in.via.get(), pend.txn);
    return;
  }
  // A reply, refusal or acked id kept LONG-TIMER: forgotten.
  dropIncoming(key, peer, peer.incoming.find(id));
}

void TxnLayer::dropIncoming(PeerKey key, Peer& peer, std::map<U32, Incoming>::iterator it) {
  Incoming& in = it->second;
  disarm(key, Kind::In, it->first, in.due);
  if (in.state == InState::Executing || in.state == InState::Replied) stopReplying(peer, in, InState::Acked);
  peer.incoming.erase(it);
}

}  // namespace mgkit::txn
