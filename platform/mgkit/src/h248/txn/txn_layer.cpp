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

void TxnLayer::addPeer(PeerKey key, Transport transport) {
  auto [it, fresh] = peers_.try_emplace(key, transport, limits_.initRtt);
  if (!fresh) it->second.transport = transport;
}

void TxnLayer::removePeer(PeerKey key) {
  Peer* peer = find(key);
  if (peer == nullptr) return;
  endRequests(key);
  while (!peer->incoming.empty()) dropIncoming(key, *peer, peer->incoming.begin());
  peers_.erase(key);
}

void TxnLayer::clear() {
  peers_.clear();
  timers_.clear();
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

void TxnLayer::arm(PeerKey peer, Kind kind, U32 id, Millis* due, Millis when) {
  timers_.erase(TimerKey{*due, peer, kind, id});
  *due = when;
  timers_.insert(TimerKey{when, peer, kind, id});
}

void TxnLayer::disarm(PeerKey peer, Kind kind, U32 id, Millis due) { timers_.erase(TimerKey{due, peer, kind, id}); }

Refusal TxnLayer::reserveRequest(PeerKey key, MgMgcoTxnReq& req) {
  Peer* peer = find(key);
  if (peer == nullptr) return Refusal::TooMany;
  U32 id = req.transId.pres && req.transId.val != 0 ? req.transId.val : peer->nextId;
  if (!req.transId.pres || req.transId.val == 0) {
    while (peer->outgoing.count(id) != 0) id = nextAfter(id);
  } else if (peer->outgoing.count(id) != 0) {
    return Refusal::IdInUse;
  }
  // Our count stays ahead of the ids the application chose itself.
  if (id >= peer->nextId) peer->nextId = nextAfter(id);
  req.transId = {PRSNT_NODEF, id};
  return outstanding() >= limits_.maxOutstanding ? Refusal::TooMany : Refusal::None;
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
  arm(key, Kind::Out, id, &out.due, out.sentAt + first);
}

bool TxnLayer::endRequest(PeerKey key, U32 id) {
  Peer* peer = find(key);
  if (peer == nullptr) return false;
  auto it = peer->outgoing.find(id);
  if (it == peer->outgoing.end()) return false;
  disarm(key, Kind::Out, id, it->second.due);
  peer->outgoing.erase(it);
  --outgoingCount_;
  return true;
}

void TxnLayer::endRequests(PeerKey key) {
  Peer* peer = find(key);
  if (peer == nullptr) return;
  for (auto& [id, out] : peer->outgoing) disarm(key, Kind::Out, id, out.due);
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
    arm(key, Kind::Out, id, &out.due, now + resendInterval(peer, out));
    sink_.resend(key, nullptr, *out.copy);
    return;
  }
  // Resent to the limit, or nothing heard for it by T-MAX: the peer is gone.
  disarm(key, Kind::Out, id, out.due);
  peer.outgoing.erase(id);
  --outgoingCount_;
  sink_.timedOut(key, id);
}

void TxnLayer::sendAgain(PeerKey key) {
  Peer* peer = find(key);
  if (peer == nullptr) return;
  for (const auto& [id, out] : peer->outgoing) sink_.resend(key, nullptr, *out.copy);
}

bool TxnLayer::executing(PeerKey key, U32 id) const {
  const Peer* peer = find(key);
  if (peer == nullptr) return false;
  auto it = peer->incoming.find(id);
  return it != peer->incoming.end() && it->second.state == InState::Executing;
}

Millis TxnLayer::tick() {
  const Millis now = clock_.now();
  while (!timers_.empty()) {
    auto [due, key, kind, id] = *timers_.begin();
    if (due > now) return due - now;
    Peer* peer = find(key);
    if (peer == nullptr) {
      timers_.erase(timers_.begin());
      continue;
    }
    if (kind == Kind::Out) {
      auto it = peer->outgoing.find(id);
      if (it == peer->outgoing.end() || it->second.due != due) {
        timers_.erase(timers_.begin());
        continue;
      }
      expireOutgoing(key, *peer, id, it->second);
    } else {
      auto it = peer->incoming.find(id);
      if (it == peer->incoming.end() || it->second.due != due) {
        timers_.erase(timers_.begin());
        continue;
      }
      expireIncoming(key, *peer, id, it->second);
    }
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
  f.pendingIn = static_cast<U32>(std::count_if(peer->incoming.begin(), peer->incoming.end(), [](const auto& in) {
    return in.second.state == InState::Executing;
  }));
  f.rtt = peer->rtt.average();
  return f;
}

}  // namespace mgkit::txn
