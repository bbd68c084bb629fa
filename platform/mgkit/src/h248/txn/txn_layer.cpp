// The transaction layer's peers, timers and our own requests.
#include "h248/txn/txn_layer.h"

#include <algorithm>
#include <limits>

namespace mgkit::txn {

namespace {

// Ticks when nothing is due: the caller sleeps at most this long.
constexpr Millis kIdleTickMs = 1000;

U32 nextAfter(U32 id) { return id == 0xFFFFFFFFu ? 1 : id + 1; }

}  // namespace

TxnLayer::TxnLayer(const Clock& clock, TxnSink& sink, Limits limits, U32 seed)
    : clock_(clock), sink_(sink), limits_(limits), spread_(seed) {}

void TxnLayer::setLimits(const Limits& limits) { limits_ = limits; }

void TxnLayer::addPeer(PeerKey key, Transport transport, GroupKey group) {
  auto [it, fresh] = peers_.try_emplace(key, transport, group, limits_.initRtt);
  if (fresh) return;
  it->second.transport = transport;
  it->second.group = group;
}

void TxnLayer::removePeer(PeerKey key) {
  Peer* peer = find(key);
  if (peer == nullptr) return;
  endRequests(key);
  disarm(key, Kind::Ended, 0, 0, peer->endedDue);
  // Its requests waiting for their turn leave first: none of them is to go
  // up as its others end.
  for (auto& [no, sender] : peer->senders) {
    for (auto& [id, in] : sender.incoming) {
      if (in.held) leaveTurns(Asker{key, no}, id, in.group);
    }
  }
  for (auto& [no, sender] : peer->senders) {
    const Asker asker{key, no};
    while (!sender.incoming.empty()) dropIncoming(asker, *peer, sender, sender.incoming.begin());
    disarm(key, Kind::Answered, no, 0, sender.answeredDue);
  }
  peers_.erase(key);
}

void TxnLayer::clear() {
  peers_.clear();
  timers_.clear();
  turns_.clear();
  outgoingCount_ = 0;
  executingCount_ = 0;
}

TxnLayer::Peer* TxnLayer::find(PeerKey key) {
  auto it = peers_.find(key);
  return it == peers_.end() ? nullptr : &it->second;
}

const TxnLayer::Peer* TxnLayer::find(PeerKey key) const {
  auto it = peers_.find(key);
  return it == peers_.end() ? nullptr : &it->second;
}

TxnLayer::Incoming* TxnLayer::incomingOf(const Asker& asker, U32 id) {
  Peer* peer = find(asker.peer);
  if (peer == nullptr) return nullptr;
  auto s = peer->senders.find(asker.sender);
  if (s == peer->senders.end()) return nullptr;
  auto it = s->second.incoming.find(id);
  return it == s->second.incoming.end() ? nullptr : &it->second;
}

void TxnLayer::arm(PeerKey peer, Kind kind, SenderNo sender, U32 id, Millis* due, Millis when) {
  timers_.erase(TimerKey{*due, peer, kind, sender, id});
  *due = when;
  timers_.insert(TimerKey{when, peer, kind, sender, id});
}

void TxnLayer::disarm(PeerKey peer, Kind kind, SenderNo sender, U32 id, Millis due) {
  timers_.erase(TimerKey{due, peer, kind, sender, id});
}

U32 TxnLayer::nextFreeId(Peer& peer) const {
  U32 id = peer.nextId;
  for (;;) {
    if (peer.outgoing.count(id) != 0) {
      id = nextAfter(id);
    } else if (auto end = peer.ended.runEnd(id)) {
      id = nextAfter(*end);
    } else {
      return id;
    }
  }
}

Refusal TxnLayer::reserveRequest(PeerKey key, MgMgcoTxnReq& req) {
  Peer* peer = find(key);
  if (peer == nullptr) return Refusal::TooMany;
  if (!req.transId.pres || req.transId.val == 0) {
    // D.1.1: the peer may keep its reply to an id LONG-TIMER; our count
    // never gives it again before, also once it wraps.
    const U32 id = nextFreeId(*peer);
    peer->nextId = nextAfter(id);
    req.transId = {PRSNT_NODEF, id};
  }
  if (outstanding() >= limits_.maxOutstanding) return Refusal::TooMany;
  const U32 id = req.transId.val;
  if (peer->outgoing.count(id) != 0) return Refusal::IdInUse;
  // Our count stays ahead of the ids the application chose itself.
  if (id >= peer->nextId) peer->nextId = nextAfter(id);
  return Refusal::None;
}

void TxnLayer::requestSent(PeerKey key, U32 id, CopyPtr copy) {
  Peer* peer = find(key);
  if (peer == nullptr) return;
  auto [it, fresh] = peer->outgoing.try_emplace(id);
  if (fresh) ++outgoingCount_;
  Outgoing& out = it->second;
  out.copy = std::move(copy);
  out.sentAt = clock_.now();
  out.heard = out.sentAt;
  out.delay = peer->rtt.average();
  out.resends = 0;
  out.pended = false;
  const Millis first = peer->transport == Transport::Tcp ? kTcpResendMs : peer->rtt.firstInterval();
  arm(key, Kind::Out, 0, id, &out.due, out.sentAt + first);
}

void TxnLayer::ended(PeerKey key, Peer& peer, U32 id) {
  const Millis now = clock_.now();
  peer.ended.add(id, kNoAnswer, now);
  if (peer.ended.nextDue() != peer.endedDue) arm(key, Kind::Ended, 0, 0, &peer.endedDue, peer.ended.nextDue());
}

bool TxnLayer::endRequest(PeerKey key, U32 id) {
  Peer* peer = find(key);
  if (peer == nullptr) return false;
  auto it = peer->outgoing.find(id);
  if (it == peer->outgoing.end()) return false;
  disarm(key, Kind::Out, 0, id, it->second.due);
  peer->outgoing.erase(it);
  --outgoingCount_;
  ended(key, *peer, id);
  return true;
}

void TxnLayer::endRequests(PeerKey key) {
  Peer* peer = find(key);
  if (peer == nullptr) return;
  for (auto& [id, out] : peer->outgoing) {
    disarm(key, Kind::Out, 0, id, out.due);
    ended(key, *peer, id);
  }
  outgoingCount_ -= static_cast<U32>(peer->outgoing.size());
  peer->outgoing.clear();
}

// H.248.1 D.1.3 and D.1.5 over UDP: a back-off doubled at each resend, to
// the disconnection threshold; D.2.3 over TCP: a simple timer; D.1.4 and
// D.2.4 after a Pending: the long timer.
Millis TxnLayer::resendInterval(const Peer& peer, Outgoing& out) {
  if (out.pended) return kLongResendMs;
  if (peer.transport == Transport::Tcp) return kTcpResendMs;
  out.delay *= 2;
  return peer.rtt.nextInterval(out.delay, spread_.next());
}

void TxnLayer::expireOutgoing(PeerKey key, Peer& peer, U32 id, Outgoing& out) {
  const Millis now = clock_.now();
  // D.1.5: no repeat later than T-MAX after the first sending, or after
  // the peer's last Pending (its reply, when lost, is kept from then on).
  const bool inTime = now - out.heard <= kMaxRepeatSpanMs;
  const bool counted = out.pended || peer.transport == Transport::Tcp || out.resends < kMaxResends;
  if (inTime && counted) {
    ++out.resends;
    arm(key, Kind::Out, 0, id, &out.due, now + resendInterval(peer, out));
    sink_.resend(key, nullptr, *out.copy);
    return;
  }
  // Resent to the limit, or nothing heard for it by T-MAX: the peer is gone.
  endRequest(key, id);
  sink_.timedOut(key, id);
}

void TxnLayer::sendAgain(PeerKey key) {
  Peer* peer = find(key);
  if (peer == nullptr) return;
  for (const auto& [id, out] : peer->outgoing) sink_.resend(key, nullptr, *out.copy);
}

Millis TxnLayer::tick() {
  const Millis now = clock_.now();
  while (!timers_.empty()) {
    auto [due, key, kind, senderNo, id] = *timers_.begin();
    if (due > now) return due - now;
    // Each handler re-arms or disarms its timer; a stale one is dropped.
    Peer* peer = find(key);
    if (peer != nullptr && kind == Kind::Out) {
      auto it = peer->outgoing.find(id);
      if (it != peer->outgoing.end() && it->second.due == due) {
        expireOutgoing(key, *peer, id, it->second);
        continue;
      }
    } else if (peer != nullptr && kind == Kind::In) {
      auto s = peer->senders.find(senderNo);
      if (s != peer->senders.end()) {
        auto it = s->second.incoming.find(id);
        if (it != s->second.incoming.end() && it->second.due == due) {
          expireIncoming(Asker{key, senderNo}, *peer, s->second, id, it->second);
          continue;
        }
      }
    } else if (peer != nullptr && kind == Kind::Answered) {
      auto s = peer->senders.find(senderNo);
      if (s != peer->senders.end() && s->second.answeredDue == due) {
        expireAnswered(Asker{key, senderNo}, *peer, s->second);
        forgetIfIdle(*peer, senderNo);
        continue;
      }
    } else if (peer != nullptr && kind == Kind::Ended) {
      peer->ended.expire(now);
      if (!peer->ended.empty()) {
        arm(key, Kind::Ended, 0, 0, &peer->endedDue, peer->ended.nextDue());
        continue;
      }
    }
    timers_.erase(timers_.begin());
  }
  return kIdleTickMs;
}

Millis TxnLayer::nextDue() const {
  return timers_.empty() ? std::numeric_limits<Millis>::max() : std::get<0>(*timers_.begin());
}

PeerFigures TxnLayer::figures(PeerKey key) const {
  PeerFigures f;
  const Peer* peer = find(key);
  if (peer == nullptr) return f;
  f.pendingOut = static_cast<U32>(peer->outgoing.size());
  for (const auto& [no, sender] : peer->senders) {
    f.pendingIn += static_cast<U32>(std::count_if(sender.incoming.begin(), sender.incoming.end(), [](const auto& in) {
      return in.second.state == InState::Executing;
    }));
  }
  f.rtt = peer->rtt.average();
  f.idRecords = peer->ids + peer->runs;
  f.replyBytes = peer->replyBytes;
  return f;
}

}  // namespace mgkit::txn
