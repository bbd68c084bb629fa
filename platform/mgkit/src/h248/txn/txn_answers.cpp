// The application's answers to the peers' requests: each goes to the
// request that is up to the application with its id, and ends its turn.
#include <algorithm>

#include "h248/txn/txn_layer.h"

namespace mgkit::txn {

TxnLayer::Incoming* TxnLayer::upToApplication(PeerKey key, U32 id, Asker* asker) {
  const Peer* peer = find(key);
  if (peer == nullptr) return nullptr;
  auto turn = turns_.find({peer->group, id});
  if (turn == turns_.end() || turn->second.up.peer != key) return nullptr;
  Incoming* in = incomingOf(turn->second.up, id);
  if (in == nullptr || in->state != InState::Executing || in->held) return nullptr;
  if (asker != nullptr) *asker = turn->second.up;
  return in;
}

bool TxnLayer::executing(PeerKey key, U32 id) const {
  return const_cast<TxnLayer*>(this)->upToApplication(key, id) != nullptr;
}

std::optional<PeerKey> TxnLayer::requester(GroupKey group, U32 id) const {
  auto turn = turns_.find({group, id});
  if (turn == turns_.end()) return std::nullopt;
  return turn->second.up.peer;
}

ViaPtr TxnLayer::prepareReply(PeerKey key, MgMgcoTxnReply& r) {
  Incoming* in = r.transId.pres ? upToApplication(key, r.transId.val) : nullptr;
  if (in == nullptr) return nullptr;
  // Who sent Pending asks for the ack of the final reply.
  if (in->pendingsSent > 0) r.immAck.pres = PRSNT_NODEF;
  return in->via;
}

ViaPtr TxnLayer::pendingByUser(PeerKey key, U32 id) {
  Incoming* in = upToApplication(key, id);
  if (in == nullptr) return nullptr;
  ++in->pendingsSent;
  return in->via;
}

void TxnLayer::replySent(PeerKey key, U32 id, CopyPtr copy, bool sent) {
  Asker asker{};
  Incoming* in = upToApplication(key, id, &asker);
  if (in == nullptr) return;
  // D.1.1: kept LONG-TIMER, for a repeat to get it, even one that comes
  // another way because this one failed.
  stopExecuting(asker, id, *in);
  in->state = InState::Replied;
  find(key)->replyBytes += copy->size();
  in->reply = std::move(copy);
  in->sent = sent;
  arm(key, Kind::In, asker.sender, id, &in->due, clock_.now() + kLongTimerMs);
}

void TxnLayer::replyFailed(PeerKey key, U32 id, U16 code) {
  Asker asker{};
  if (upToApplication(key, id, &asker) == nullptr) return;
  // D.1.4: Pending is for a request still worked on; this one ends now,
  // with an error its repeats get too.
  Peer& peer = *find(key);
  Sender& sender = peer.senders.at(asker.sender);
  auto it = sender.incoming.find(id);
  const ViaPtr via = it->second.via;
  dropIncoming(asker, peer, sender, it);
  Arrivals counts;
  refuse(asker, peer, sender, via.get(), id, code, counts);
}

void TxnLayer::stopExecuting(const Asker& asker, U32 id, Incoming& in) {
  --executingCount_;
  in.held.reset();
  leaveTurns(asker, id, in.group);
}

void TxnLayer::stopReplying(const Asker& asker, Peer& peer, U32 id, Incoming& in) {
  if (in.state == InState::Executing) stopExecuting(asker, id, in);
  --peer.replying;
  if (in.reply) peer.replyBytes -= in.reply->size();
  in.reply.reset();
}

void TxnLayer::leaveTurns(const Asker& asker, U32 id, GroupKey group) {
  auto it = turns_.find({group, id});
  if (it == turns_.end()) return;
  Turn& turn = it->second;
  if (!(turn.up == asker)) {
    auto waiting = std::find(turn.waiting.begin(), turn.waiting.end(), asker);
    if (waiting != turn.waiting.end()) turn.waiting.erase(waiting);
    return;
  }
  if (turn.waiting.empty()) {
    turns_.erase(it);
    return;
  }
  // The next one's turn.
  turn.up = turn.waiting.front();
  turn.waiting.erase(turn.waiting.begin());
  Incoming* in = incomingOf(turn.up, id);
  if (in != nullptr && in->held) sink_.handUp(turn.up.peer, std::move(in->held));
}

}  // namespace mgkit::txn
