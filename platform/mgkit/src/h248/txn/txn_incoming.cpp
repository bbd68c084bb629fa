// What the transaction layer does with what a peer sends: each request
// reaches the application once, repeats are answered from the reply cache
// or with Pending, our replies are acked, Pendings stretch our wait.
#include <algorithm>
#include <iterator>

#include "h248/txn/txn_layer.h"
#include "h248/txn/txn_own.h"

namespace mgkit::txn {

namespace {

constexpr const char* kReservedIdText = "Transaction id 0 is reserved";

}  // namespace

TxnLayer::SenderNo TxnLayer::senderNamed(Peer& peer, std::string_view name) {
  auto it = peer.senderNos.find(name);
  if (it != peer.senderNos.end()) return it->second;
  const SenderNo no = peer.nextSender++;
  peer.senderNos.emplace(std::string(name), no);
  peer.senders[no].name.assign(name);
  return no;
}

void TxnLayer::forgetIfIdle(Peer& peer, SenderNo no) {
  auto it = peer.senders.find(no);
  if (it == peer.senders.end() || !it->second.incoming.empty() || !it->second.answered.empty()) return;
  peer.senderNos.erase(it->second.name);
  peer.senders.erase(it);
}

Arrivals TxnLayer::received(PeerKey key, std::string_view name, const ViaPtr& via, MgMgcoMsg& msg) {
  Arrivals counts;
  if (!msg.body.type.pres || msg.body.type.val != MGT_TXN) return counts;
  MgMgcoTxnLst& tl = msg.body.u.tl;
  Peer* peer = find(key);
  if (peer == nullptr || !tl.num.pres || tl.txns == nullptr) {
    tl.num.val = 0;  // nothing of an unknown peer goes up
    return counts;
  }
  // H.248.1 D.1.1: ids are their sender's; the map keeps its node, so the
  // sender stays where it is while the message is gone through.
  const Asker asker{key, senderNamed(*peer, name)};
  Sender& sender = peer->senders.at(asker.sender);
  U16 kept = 0;
  for (U16 i = 0; i < tl.num.val; ++i) {
    MgMgcoTxn* t = tl.txns[i];
    if (t == nullptr || !t->type.pres) continue;
    bool keep = false;
    switch (t->type.val) {
      case MGT_TXNREQ:
        keep = t->u.req.transId.pres && request(asker, *peer, sender, via, msg, *t, counts);
        break;
      case MGT_TXNREPLY:
        keep = t->u.reply.transId.pres && reply(key, *peer, via.get(), t->u.reply, counts);
        break;
      case MGT_TXNPEND:
        if (t->u.pend.transId.pres) pending(key, *peer, t->u.pend.transId.val, counts);
        break;
      case MGT_TXNRSPACK:
        acked(asker, *peer, sender, t->u.rspAck);
        break;
      default:
        break;
    }
    if (keep) tl.txns[kept++] = t;  // what is dropped stays in the message's memory
  }
  tl.num.val = kept;
  forgetIfIdle(*peer, asker.sender);
  return counts;
}

bool TxnLayer::known(const Asker& asker, Sender& sender, const ViaPtr& via, U32 id) {
  if (id == 0) {
    // H.248.1 8.1.1: id 0 stands for a missing one; the error goes back
    // under it, and nothing runs.
    ErrorReplyTxn error(0, kErrTransactionSyntax, kReservedIdText);
    sink_.answerFault(asker.peer, via.get(), error.txn);
    return true;
  }
  auto it = sender.incoming.find(id);
  if (it != sender.incoming.end()) {
    repeated(asker, via, id, it->second);
    return true;
  }
  const std::optional<U16> answer = sender.answered.find(id);
  if (!answer) return false;
  // D.1.1: its refusal again; an acked id's stray copy gets nothing
  // (D.1.2.2).
  if (*answer != kNoAnswer) {
    ErrorReplyTxn refusal(id, *answer, errorText(*answer));
    sink_.sendOwn(asker.peer, via.get(), refusal.txn);
  }
  return true;
}

void TxnLayer::refuse(const Asker& asker, Peer& peer, Sender& sender, const Via* via, U32 id, U16 code,
                      Arrivals& counts) {
  // D.1.1: what is answered is never forgotten before LONG-TIMER, so the
  // records of a peer's ids are bounded by refusing what is new. A refusal
  // is kept like any answer; past the bound only when it takes no record
  // of its own, else its repeat is judged anew. Never is a request met
  // with silence.
  const Millis now = clock_.now();
  if (peer.ids + peer.runs < maxIdRecords() || !sender.answered.takesRun(id, code, now))
    keepAnswered(asker, peer, sender, id, code, now);
  else
    ++counts.unkept;
  ErrorReplyTxn refusal(id, code, errorText(code));
  sink_.sendOwn(asker.peer, via, refusal.txn);
}

void TxnLayer::keepAnswered(const Asker& asker, Peer& peer, Sender& sender, U32 id, U16 answer, Millis at) {
  const std::size_t runs = sender.answered.runs();
  sender.answered.add(id, answer, at);
  peer.runs += sender.answered.runs() - runs;
  if (sender.answered.nextDue() != sender.answeredDue)
    arm(asker.peer, Kind::Answered, asker.sender, 0, &sender.answeredDue, sender.answered.nextDue());
}

void TxnLayer::expireAnswered(const Asker& asker, Peer& peer, Sender& sender) {
  const std::size_t runs = sender.answered.runs();
  sender.answered.expire(clock_.now());
  peer.runs -= runs - sender.answered.runs();
  if (sender.answered.empty()) {
    disarm(asker.peer, Kind::Answered, asker.sender, 0, sender.answeredDue);
  } else {
    arm(asker.peer, Kind::Answered, asker.sender, 0, &sender.answeredDue, sender.answered.nextDue());
  }
}

bool TxnLayer::request(const Asker& asker, Peer& peer, Sender& sender, const ViaPtr& via, const MgMgcoMsg& msg,
                       const MgMgcoTxn& t, Arrivals& counts) {
  const U32 id = t.u.req.transId.val;
  if (known(asker, sender, via, id)) return false;
  if (peer.ids + peer.runs >= maxIdRecords() || outstanding() >= limits_.maxOutstanding ||
      peer.replying >= limits_.maxCachedReplies || peer.replyBytes >= limits_.maxReplyBytes) {
    refuse(asker, peer, sender, via.get(), id, kErrInsufficientResources, counts);
    return false;
  }
  HeldPtr held;
  auto turn = turns_.find({peer.group, id});
  if (turn != turns_.end()) {
    // The application's reply names its id only: while another sender's
    // request of that id is up, this one waits, Pendings going out for it.
    held = sink_.hold(asker.peer, msg, t);
    if (!held) {
      refuse(asker, peer, sender, via.get(), id, kErrInsufficientResources, counts);
      return false;
    }
    turn->second.waiting.push_back(asker);
  } else {
    turns_.emplace(std::make_pair(peer.group, id), Turn{asker, {}});
  }
  Incoming& in = sender.incoming[id];
  ++peer.ids;
  in.via = via;
  in.group = peer.group;
  in.held = std::move(held);
  ++peer.replying;
  ++executingCount_;
  arm(asker.peer, Kind::In, asker.sender, id, &in.due, clock_.now() + kProvisionalResponseMs);
  return !in.held;
}

Arrivals TxnLayer::brokenRequest(PeerKey key, std::string_view name, const ViaPtr& via, U32 id, U16 code) {
  Arrivals counts;
  Peer* peer = find(key);
  if (peer == nullptr) return counts;
  const Asker asker{key, senderNamed(*peer, name)};
  Sender& sender = peer->senders.at(asker.sender);
  // One transaction, one answer: its repeats get this error too.
  if (!known(asker, sender, via, id)) refuse(asker, *peer, sender, via.get(), id, code, counts);
  forgetIfIdle(*peer, asker.sender);
  return counts;
}

// A repeat is answered back the way it came (H.248.1 D.1.1, D.1.4).
void TxnLayer::repeated(const Asker& asker, const ViaPtr& via, U32 id, Incoming& in) {
  switch (in.state) {
    case InState::Executing: {
      PendingTxn pend(id);
      ++in.pendingsSent;
      sink_.sendOwn(asker.peer, via.get(), pend.txn);
      break;
    }
    case InState::Replied:
      // A reply that never went out is kept LONG-TIMER from its first
      // sending.
      if (sink_.resend(asker.peer, via.get(), *in.reply) && !in.sent) {
        in.sent = true;
        arm(asker.peer, Kind::In, asker.sender, id, &in.due, clock_.now() + kLongTimerMs);
      }
      break;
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
  const Outgoing& out = it->second;
  if (out.resends == 0 && !out.pended) peer.rtt.sample(clock_.now() - out.sentAt);
  endRequest(key, id);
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
  arm(key, Kind::Out, 0, id, &out.due, out.heard + kLongResendMs);
}

void TxnLayer::acked(const Asker& asker, Peer& peer, Sender& sender, const MgMgcoTxnRspAck& acks) {
  if (!acks.num.pres || acks.acks == nullptr) return;
  const U16 items = std::min(acks.num.val, kMaxAckItems);
  for (U16 i = 0; i < items; ++i) {
    const MgMgcoTxnAck* a = acks.acks[i];
    if (a == nullptr || !a->first.pres) continue;
    const U32 first = a->first.val;
    const U32 last = a->last.pres ? std::max(a->last.val, first) : first;
    // Walks the cache, not the range: a range from the wire may be huge.
    for (auto it = sender.incoming.lower_bound(first); it != sender.incoming.end() && it->first <= last;) {
      auto next = std::next(it);
      if (it->second.state == InState::Replied) {
        // D.1.1: the reply goes; the id stays LONG-TIMER from the reply's
        // time to drop stray copies, in a run with its neighbours.
        const U32 id = it->first;
        const Millis repliedAt = it->second.due - kLongTimerMs;
        dropIncoming(asker, peer, sender, it);
        keepAnswered(asker, peer, sender, id, kNoAnswer, repliedAt);
      }
      it = next;
    }
  }
}

void TxnLayer::expireIncoming(const Asker& asker, Peer& peer, Sender& sender, U32 id, Incoming& in) {
  if (in.state == InState::Executing) {
    // D.1.4: however long the application takes, its request stays, with a
    // Pending now and then, until its reply is sent.
    PendingTxn pend(id);
    ++in.pendingsSent;
    arm(asker.peer, Kind::In, asker.sender, id, &in.due, clock_.now() + kPendingRepeatMs);
    sink_.sendOwn(asker.peer, in.via.get(), pend.txn);
    return;
  }
  // A reply kept LONG-TIMER: forgotten.
  dropIncoming(asker, peer, sender, sender.incoming.find(id));
  forgetIfIdle(peer, asker.sender);
}

void TxnLayer::dropIncoming(const Asker& asker, Peer& peer, Sender& sender, std::map<U32, Incoming>::iterator it) {
  Incoming& in = it->second;
  disarm(asker.peer, Kind::In, asker.sender, it->first, in.due);
  stopReplying(asker, peer, it->first, in);
  sender.incoming.erase(it);
  --peer.ids;
}

}  // namespace mgkit::txn
