// What the transport brings to the wire: a message of a peer is decoded,
// goes through the transaction layer and up to the peer's SAP; one that
// does not decode is answered with the error H.248.1 names; anything from
// an address of no peer is dropped and counted.
#include <system_error>

#include "mgkit/mgco_utl.h"
#include "mgkit/mgco_values.h"
#include "mgkit/wire_status.h"
#include "txn/txn_own.h"
#include "wire/wire_engine.h"

namespace mgkit::wire {

namespace {

constexpr U16 kSyntaxError = 400;

bool forTheUser(const MgMgcoMsg& msg) {
  if (msg.body.type.val == MGT_ERRDESC) return true;
  return msg.body.type.val == MGT_TXN && msg.body.u.tl.num.val > 0;
}

std::shared_ptr<const Route> routeOf(WirePeer& peer, tpt::ServerKey srv, tpt::ConnId conn, const tpt::Endpoint& from) {
  const auto& last = peer.lastRoute;
  if (!last || last->server != srv || last->conn != conn || !tpt::sameEndpoint(last->from, from))
    peer.lastRoute = std::make_shared<const Route>(srv, conn, from);
  return peer.lastRoute;
}

}  // namespace

void Wire::logLater(std::string line) {
  later([this, line = std::move(line)] { up_.logLine(line); });
}

void Wire::strangerLater(const char* what, const tpt::Endpoint& from) {
  const txn::Millis now = clock_.now();
  if (now - lastDropLog_ < kDropLogIntervalMs) return;
  lastDropLog_ = now;
  logLater(std::string("MG: ") + what + " from " + tpt::addressText(from) + ": no configured peer (" +
           std::to_string(dropped_.unknownSender) + " messages and " + std::to_string(dropped_.refusedConns) +
           " connections of no peer so far)");
}

void Wire::received(tpt::ServerKey srv, tpt::ConnId conn, const tpt::Endpoint& from, const U8* data,
                    std::size_t len) {
  DeferScope deferred;  // what goes up waits until mu_ is released
  const WireCodec* codec = nullptr;
  U8 encoding = LMG_ENC_TEXT;
  U32 peerId = 0;
  bool known = false;
  BudgetRef events;
  {
    MutexLock lock(mu_);
    // A connection was checked when it was accepted; its port is the peer's own.
    WirePeer* peer = peers_.bySource(from);
    if (peer == nullptr) {
      ++dropped_.unknownSender;
      strangerLater("dropped a message", from);
    } else {
      known = true;
      if (tracing_) traceLater(LMG_TRC_EVT_MGCP_RX, srv, *peer, data, len);
      peerId = peer->cfg.peerId;
      encoding = encodingOf(peer->cfg.encodingScheme, data, len);
      codec = &codecFor(encoding);
      events = peer->events;
    }
  }
  if (!known) return;

  // Decoding needs no lock: only the peer's encoding and its share.
  codec::CodecError err;
  MgMgcoMsg* msg = nullptr;
  {
    ChargeEvents charge(events.get());
    msg = codec->decode(data, len, &err);
  }
  bool wakeTicker = false;
  {
    MutexLock lock(mu_);
    WirePeer* peer = peers_.find(peerId);
    if (peer != nullptr) {
      ++totals_.numMsgRx;
      peer->heardIn = encoding;  // a peer of either encoding is answered in it
      auto route = routeOf(*peer, srv, conn, from);
      if (conn != tpt::kNoConn && peer->conn == tpt::kNoConn) {
        peer->conn = conn;  // our requests take it too
        peer->connServer = srv;
      }
      if (msg == nullptr) {
        ++dropped_.undecodable;
        answerUndecodable(*peer, *route, err);
      } else {
        ++peer->sts.numMsgRx;
        heard(*peer);
        txn::Arrivals arrivals = txns_.received(peerId, route, *msg);
        peer->sts.numRspRx += arrivals.replies;
        peer->sts.numFailRspRx += arrivals.strayReplies;
        if (forTheUser(*msg)) {
          const SpId sap = peer->cfg.sSAPId;
          later([this, sap, msg] { up_.transactionUp(sap, msg); });
          msg = nullptr;
        }
      }
    }
    wakeTicker = timerSooner();
  }
  if (wakeTicker) transport_.wake();
  mgUtlDelMgMgcoMsg(msg);
}

void Wire::answerUndecodable(WirePeer& peer, const Route& route, const codec::CodecError& err) {
  const U16 code = err.code != 0 ? err.code : kSyntaxError;
  const OwnHeader own = ownHeader(peer);
  if (err.hasTransId) {
    txn::ErrorReplyTxn reply(err.transId, code, errorText(code));
    OneTxnMessage one(nullptr, &reply.txn, own);
    sendRecords(peer, &route, one.msg());
  } else {
    ErrorMessage error(own, code, errorText(code));
    sendRecords(peer, &route, error.msg());
  }
}

bool Wire::accepted(tpt::ServerKey srv, tpt::ConnId conn, const tpt::Endpoint& from) {
  DeferScope deferred;  // what goes up waits until mu_ is released
  bool taken = false;
  {
    MutexLock lock(mu_);
    WirePeer* peer = peers_.bySource(from);
    if (peer == nullptr || !peer->tcp()) {
      ++dropped_.refusedConns;
      strangerLater("refused a TCP connection", from);
    } else {
      // Another connection of the peer leaves the one our requests use.
      if (peer->conn == tpt::kNoConn || !transport_.connected(peer->conn)) {
        peer->conn = conn;
        peer->connServer = srv;
      }
      heard(*peer);
      taken = true;
    }
  }
  return taken;
}

void Wire::closed(tpt::ServerKey, tpt::ConnId conn, const tpt::Endpoint& from, tpt::CloseCause cause, int err) {
  DeferScope deferred;  // what goes up waits until mu_ is released
  {
    MutexLock lock(mu_);
    if (WirePeer* peer = peers_.byConn(conn)) {
      peer->conn = tpt::kNoConn;
      lost(*peer, MGT_CAUSE_PEER_CONN_LOST);
    }
    std::string why = tpt::closeCauseText(cause);
    if (err != 0) why += " (" + std::system_category().message(err) + ")";
    logLater("MG: TCP connection with " + tpt::addressText(from) + " ended: " + why);
  }
}

void Wire::serverFailed(tpt::ServerKey key, int) {
  DeferScope deferred;  // what goes up waits until mu_ is released
  {
    MutexLock lock(mu_);
    auto it = servers_.find(static_cast<U16>(key));
    if (it != servers_.end()) {
      serverGone(it->second);
      MgTptSrvSta sta{LMG_SRV_CLOSED, it->second.cfg.tptAddr};
      later([this, sta] { up_.serverAlarm(sta); });
    }
  }
}

}  // namespace mgkit::wire
