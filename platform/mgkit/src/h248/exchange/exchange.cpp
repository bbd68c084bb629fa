// The exchange's configuration, status, servers and the ways out to peers.
#include "h248/exchange/exchange.h"

#include <vector>

#include "mgkit/wire_status.h"

namespace mgkit::exchange {

namespace {

// The transaction layer's bounds from a general configuration (0: default).
txn::Limits limitsOf(U32 maxTxn, U16 initRtt) {
  // With maxTxn 0, most becomes 2000, and both bounds of the reply cache are worked out from that
  // same figure, so raising maxTxn raises them too.
  const U32 most = maxTxn != 0 ? maxTxn : kDefaultMaxOutstanding;
  return txn::Limits{most, initRtt != 0 ? initRtt : txn::kDefaultInitRttMs,
                     most * txn::kCachedRepliesPerOutstanding, most * txn::kReplyBytesPerOutstanding};
}

}  // namespace

// The transaction layer starts on default limits, 2000 outstanding, until configure() replaces
// them. It gets the exchange itself as its sink, which is how resend(), sendOwn(), handUp() and
// timedOut() are reached.
Exchange::Exchange(tpt::Carrier& transport, const txn::Clock& clock, const Codecs& codecs, ExchangeUp& up)
    : transport_(transport), clock_(clock), codecs_(codecs), up_(up), txns_(clock_, *this, limitsOf(0, 0)) {}

// The ticker is taken back first, so that no tick is asked for while reset() empties what tick()
// works on.
Exchange::~Exchange() {
  transport_.setTicker(nullptr);
  reset();
}

void Exchange::configure(const MgGenCfg& gen) {
  {
    MutexLock lock(mu_);
    txns_.setLimits(limitsOf(gen.maxTxn, gen.initRtt));
    rspAck_ = gen.rspAck != 0;
  }
  // Set once mu_ is free and the limits are in place, since tick() takes mu_ itself and runs on
  // those limits.
  transport_.setTicker(this);
}

void Exchange::trace(bool on) {
  MutexLock lock(mu_);
  tracing_ = on;
}

void Exchange::setPeer(const MgGcpEntCfg& cfg) {
  MutexLock lock(mu_);
  peers_.set(cfg);
  // The peers of a SAP share its user, whose replies name only an id.
  txns_.addPeer(cfg.peerId, cfg.transportType == LMG_TPT_TCP ? txn::Transport::Tcp : txn::Transport::Udp,
                static_cast<txn::GroupKey>(cfg.sSAPId));
}

void Exchange::removePeer(U32 peerId) {
  DeferScope deferred;  // another peer's request whose turn comes goes up once mu_ is released
  MutexLock lock(mu_);
  if (Peer* peer = peers_.find(peerId); peer != nullptr && peer->conn != tpt::kNoConn)
    transport_.drop(peer->conn);
  // The transactions go before the table entry: the sink calls look their peer up in peers_ and do
  // nothing when it is missing.
  txns_.removePeer(peerId);
  peers_.remove(peerId);
}

int Exchange::openServer(const MgTptSrvCfg& cfg, SpId hiSap) {
  auto local = tpt::endpointOf(cfg.tptAddr);
  DeferScope deferred;  // the alarms wait until mu_ is released
  MutexLock lock(mu_);
  // The entry is made before the open and stays when that fails, so serverStatus() can still show
  // the server as closed, with its configured address. An address that endpointOf() cannot read
  // never reaches the transport and gives EAFNOSUPPORT.
  Server& srv = servers_[cfg.srvId];
  srv.cfg = cfg;
  const int err =
      local ? transport_.open(tpt::ServerSpec{cfg.srvId, cfg.transportType == LMG_TPT_TCP, *local, hiSap},
                              this, &srv.bound)
            : EAFNOSUPPORT;
  srv.open = err == 0;
  if (err != 0) {
    MgTptSrvSta sta{LMG_SRV_CLOSED, cfg.tptAddr};
    defer([this, sta] { up_.serverAlarm(sta); });
  }
  return err;
}

void Exchange::closeServer(U16 srvId) {
  DeferScope deferred;  // peers lost go up once mu_ is released
  MutexLock lock(mu_);
  auto it = servers_.find(srvId);
  if (it == servers_.end()) return;
  transport_.close(srvId);
  // The entry stays in servers_, marked closed; only reset() empties the map.
  serverGone(it->second);
}

void Exchange::serverGone(Server& srv) {
  // This must come before the loop: serverFor() passes over closed servers only, so the one going
  // away would otherwise still count as a way to its peers.
  srv.open = false;
  for (auto& [id, peer] : peers_.all()) {
    if (peer.connServer == srv.cfg.srvId) {
      peer.conn = tpt::kNoConn;
      peer.connUp = false;
    }
    tpt::Endpoint to;
    // All peers are checked, not just those connected through this server, because a UDP peer has
    // no connection to show which server it used. A peer that another open server can reach stays
    // up.
    if (serverFor(peer, &to) == nullptr) lost(peer, MGT_CAUSE_PEER_NO_SERVER);
  }
}

// Nothing goes up from here: connections are dropped without lost(), so the user gets no peer
// status. The ids needed to close and drop are read from the two tables, which are therefore
// cleared afterwards.
void Exchange::reset() {
  MutexLock lock(mu_);
  for (auto& [id, srv] : servers_) transport_.close(id);
  for (auto& [id, peer] : peers_.all()) {
    if (peer.conn != tpt::kNoConn) transport_.drop(peer.conn);
  }
  servers_.clear();
  peers_.clear();
  txns_.clear();
  totals_ = MgGenSts{};
  dropped_ = Dropped{};
  endLogs_.clear();
  rspAck_ = false;
  tracing_ = false;
  peerlessIds_ = 0;
}

std::optional<MgTptSrvSta> Exchange::serverStatus(U16 srvId) {
  MutexLock lock(mu_);
  auto it = servers_.find(srvId);
  if (it == servers_.end()) return std::nullopt;
  MgTptSrvSta sta{};
  sta.state = it->second.open ? LMG_SRV_OPEN : LMG_SRV_CLOSED;
  // An open server shows where it is bound: the port the system chose for 0.
  sta.tptAddr = it->second.open ? tpt::tptAddrOf(it->second.bound) : it->second.cfg.tptAddr;
  return sta;
}

void Exchange::peerStatus(U32 peerId, MgPeerSta* sta) {
  MutexLock lock(mu_);
  txn::PeerFigures f = txns_.figures(peerId);
  sta->numPendOgTxn = f.pendingOut;
  sta->numPendIcTxn = f.pendingIn;
  sta->rttEstimate = static_cast<U32>(f.rtt);
}

// Reading and zeroing happen under one lock, so no message is counted between them and lost. An
// unknown peer gives all zeros, just like a peer with no traffic.
MgPeerSts Exchange::peerCounters(U32 peerId, bool zero) {
  MutexLock lock(mu_);
  Peer* peer = peers_.find(peerId);
  if (peer == nullptr) return MgPeerSts{};
  MgPeerSts sts = peer->sts;
  if (zero) peer->sts = MgPeerSts{};
  return sts;
}

MgGenSts Exchange::totals(bool zero) {
  MutexLock lock(mu_);
  MgGenSts out = totals_;
  if (zero) totals_ = MgGenSts{};
  return out;
}

Dropped Exchange::dropped() {
  MutexLock lock(mu_);
  return dropped_;
}

int Exchange::tick() {
  DeferScope deferred;  // what goes up waits until mu_ is released
  txn::Millis next = 0;
  {
    MutexLock lock(mu_);
    next = txns_.tick();
    // The layer gives a wait, while tickDue_ keeps a point in time: at clock 5000 with 200 to
    // wait, it is 5200. timerSooner() compares against it.
    tickDue_ = clock_.now() + next;
  }
  return static_cast<int>(next);
}

bool Exchange::timerSooner() {
  const txn::Millis due = txns_.nextDue();
  // With tickDue_ at 5200, a timer due at 5100 gives true and moves tickDue_ to 5100; another due
  // at 5150 then gives false, so one wake-up serves both.
  if (due >= tickDue_) return false;
  tickDue_ = due;
  return true;
}

// ---- ways out ----

const Exchange::Server* Exchange::serverFor(const Peer& peer, tpt::Endpoint* to) const {
  // Servers are tried in ascending srvId, and the first that fits wins over the order of the
  // peer's addresses. With server 1 on IPv4, server 2 on IPv6 and a peer listing IPv6 before IPv4,
  // the answer is server 1 and the IPv4 address. The address in to is written only on a match.
  for (const auto& [id, srv] : servers_) {
    if (!srv.open || (srv.cfg.transportType == LMG_TPT_TCP) != peer.tcp()) continue;
    for (const tpt::Endpoint& addr : peer.addrs) {
      if (addr.family() != srv.bound.family()) continue;
      *to = addr;
      return &srv;
    }
  }
  return nullptr;
}

OwnHeader Exchange::ownHeader(const Peer& peer, const MgMgcoMsg* header) const {
  OwnHeader own;
  own.version = versionOf(peer.cfg.version);
  // The MID is left empty here, as OneTxnMessage puts the header's in its place; the version is
  // still filled in for a header without one.
  if (header != nullptr && header->mid.pres && header->mid.len != 0) return own;  // its own MID goes
  own.mid = peer.lastMid;
  tpt::Endpoint to;
  if (own.mid.empty()) {
    // Before the application spoke: the address of the server we use.
    const Server* srv = serverFor(peer, &to);
    own.mid = srv != nullptr ? tpt::addressText(srv->bound) : "-";
  }
  return own;
}

Exchange::Sent Exchange::sendBytes(Peer& peer, const txn::Via* via, const std::string& bytes) {
  const auto* data = reinterpret_cast<const U8*>(bytes.data());
  bool sent = false;
  tpt::ServerKey through = 0;
  if (via != nullptr) {
    // Back the way it came: answers go to the sender's address and port.
    const auto& route = static_cast<const Route&>(*via);
    // The cast holds only while each Via handed to the exchange is a Route.
    through = route.server;
    sent = route.conn != tpt::kNoConn ? transport_.sendOn(route.conn, data, bytes.size())
                                      : transport_.sendTo(route.server, route.from, data, bytes.size());
  } else if (peer.tcp()) {
    // A connection is opened only when there is something to send, and is then kept for later
    // requests. If no server fits or connect() gives kNoConn, the result is No.
    if (peer.conn == tpt::kNoConn) {
      tpt::Endpoint to;
      if (const Server* srv = serverFor(peer, &to)) {
        peer.conn = transport_.connect(srv->cfg.srvId, to);
        peer.connServer = srv->cfg.srvId;
        peer.connWith = to;
        peer.connUp = false;  // until something comes on it
      }
    }
    through = peer.connServer;
    sent = peer.conn != tpt::kNoConn && transport_.sendOn(peer.conn, data, bytes.size());
    // It ended: it stays the peer's until its end is told (closed()).
    if (!sent && peer.conn != tpt::kNoConn) return Sent::Later;
  } else {
    tpt::Endpoint to;
    const Server* srv = serverFor(peer, &to);
    if (srv != nullptr) through = srv->cfg.srvId;
    sent = srv != nullptr && transport_.sendTo(srv->cfg.srvId, to, data, bytes.size());
  }
  if (!sent) return Sent::No;
  // Counted only once the transport took the bytes, so No and Later leave the counters alone. A
  // resend passes here too and counts again.
  ++peer.sts.numMsgTx;
  ++totals_.numMsgTx;
  if (tracing_) deferTrace(LMG_TRC_EVT_MGCP_TX, through, peer, data, bytes.size());
  return Sent::Yes;
}

bool Exchange::encode(U8 encoding, const MgMgcoMsg& msg, std::string* out) {
  codec::CodecError err;
  // An empty or oversized result counts as a failure, so sendRecords() never passes such bytes to
  // the transport.
  return codecFor(encoding).encode(msg, out, &err) && !out->empty() && out->size() <= tpt::kMaxMessageBytes;
}

bool Exchange::sendRecords(Peer& peer, const txn::Via* via, const MgMgcoMsg& msg) {
  std::string bytes;
  return encode(peer.encoding(), msg, &bytes) && sendBytes(peer, via, bytes) == Sent::Yes;
}

// ---- the transaction layer's sends and reports ----

bool Exchange::resend(txn::PeerKey key, const txn::Via* via, const txn::WireCopy& copy) {
  Peer* peer = peers_.find(key);
  // The stored bytes go out as they are, without encoding again, so a repeat is identical to the
  // first sending. Later is reported as not sent.
  return peer != nullptr && sendBytes(*peer, via, static_cast<const Encoded&>(copy).bytes) == Sent::Yes;
}

void Exchange::sendOwn(txn::PeerKey key, const txn::Via* via, const MgMgcoTxn& t) {
  Peer* peer = peers_.find(key);
  if (peer == nullptr) return;
  // The message only borrows t for the length of this call; the cast is there because a
  // transaction list holds non-const pointers, and encode() takes the message as const.
  OneTxnMessage one(nullptr, const_cast<MgMgcoTxn*>(&t), ownHeader(*peer));
  sendRecords(*peer, via, one.msg());
}

void Exchange::answerFault(txn::PeerKey key, const txn::Via* via, const MgMgcoTxn& t) {
  Peer* peer = peers_.find(key);
  // When take() refuses, the answer is dropped, not queued for later.
  if (peer != nullptr && peer->errorAnswers.take(clock_.now())) sendOwn(key, via, t);
}

txn::HeldPtr Exchange::hold(txn::PeerKey key, const MgMgcoMsg& msg, const MgMgcoTxn& t) {
  Peer* peer = peers_.find(key);
  if (peer == nullptr) return nullptr;
  // Held, it counts against its peer's share as its message did.
  ChargeEvents charge(peer->events.get());
  MgMgcoMsg* copy = copyOfOne(msg, t);
  return copy != nullptr ? std::make_unique<HeldRequest>(copy) : nullptr;
}

void Exchange::handUp(txn::PeerKey key, txn::HeldPtr held) {
  Peer* peer = peers_.find(key);
  if (peer == nullptr) return;
  const SpId sap = peer->cfg.sSAPId;
  // The message leaves held, which keeps null, so it has one owner on its way to transactionUp().
  // For a peer already gone, the early return above leaves it with held.
  MgMgcoMsg* msg = std::exchange(static_cast<HeldRequest&>(*held).msg, nullptr);
  defer([this, sap, msg] { up_.transactionUp(sap, msg); });
}

void Exchange::timedOut(txn::PeerKey key, U32 transId) {
  Peer* peer = peers_.find(key);
  if (peer == nullptr) return;
  // Queued first, so the user hears which request failed before the peer is reported down.
  deferTxnStatus(peer->cfg.sSAPId, key, transId, MGT_IND_TXN_TIMEOUT);
  // H.248.1 D.2.3: over TCP the timers are all that tell a connection
  // works; the next request goes on a new one.
  closeConnection(*peer, "our request " + std::to_string(transId) + " got no answer");
  lost(*peer, MGT_CAUSE_PEER_TIMEOUT);
}

void Exchange::closeConnection(Peer& peer, const std::string& why) {
  if (peer.conn == tpt::kNoConn) return;
  transport_.drop(peer.conn);
  peer.conn = tpt::kNoConn;
  peer.connUp = false;
  deferConnectionEndLine(peer.connWith, why);
}

void Exchange::deferTxnStatus(SpId sap, U32 peerId, U32 transId, U16 code, const char* why) {
  // Only the pointer why is captured, so the text must outlive the deferral; a string literal
  // does.
  defer([this, sap, peerId, transId, code, why] { up_.transactionStatus(sap, peerId, transId, code, why); });
}

void Exchange::deferTrace(U16 evnt, tpt::ServerKey through, const Peer& peer, const U8* data,
                          std::size_t len) {
  MgTrc trc{};
  // A server no longer in the table is traced with transport SAP 0.
  auto srv = servers_.find(static_cast<U16>(through));
  trc.sapId = srv != servers_.end() ? srv->second.cfg.tSAPId : 0;
  trc.peerId.id = {PRSNT_NODEF, peer.cfg.peerId};
  trc.peerId.mid = peer.cfg.mid;
  trc.evnt = evnt;
  // The bytes are copied because data belongs to the caller and may be gone when the trace runs.
  defer([this, trc, bytes = std::vector<U8>(data, data + len)] {
    up_.pduTrace(trc, bytes.data(), bytes.size());
  });
}

void Exchange::heard(Peer& peer) {
  // Only the change from down to up is reported, so this can be called for each message. The ids
  // are copied out below because the peer may be removed before the report runs.
  if (peer.up) return;
  peer.up = true;
  const SpId sap = peer.cfg.sSAPId;
  const U32 id = peer.cfg.peerId;
  defer([this, sap, id] { up_.peerStatus(sap, id, MGT_STA_PEER_UP, MGT_CAUSE_PEER_HEARD); });
}

void Exchange::lost(Peer& peer, U16 cause) {
  // The first cause stands: a peer lost by time-out whose server then closes is reported once,
  // with the time-out, until it is heard again.
  if (!peer.up) return;
  peer.up = false;
  const SpId sap = peer.cfg.sSAPId;
  const U32 id = peer.cfg.peerId;
  defer([this, sap, id, cause] { up_.peerStatus(sap, id, MGT_STA_PEER_DOWN, cause); });
}

}  // namespace mgkit::exchange
