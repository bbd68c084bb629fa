// What the transport brings to the exchange: a message is told to be a peer's
// by its address and MID, read transaction by transaction, goes through
// the transaction layer and up to the peer's SAP, and what of it does not
// read is answered as H.248.1 has it; anything of no peer is dropped and
// counted.
#include <system_error>

#include "mgkit/mgco_utl.h"
#include "h248/exchange/exchange.h"
#include "h248/txn/txn_own.h"
#include "mgkit/wire_status.h"

namespace mgkit::exchange {

namespace {

constexpr U16 kSyntaxError = 400;
constexpr U16 kInsufficientResources = 510;

bool forTheUser(const MgMgcoMsg& msg) {
  if (!msg.body.type.pres) return false;
  if (msg.body.type.val == MGT_ERRDESC) return true;
  return msg.body.type.val == MGT_TXN && msg.body.u.tl.num.val > 0;
}

std::shared_ptr<const Route> routeOf(Peer& peer, tpt::ServerKey srv, tpt::ConnId conn,
                                     const tpt::Endpoint& from) {
  const auto& last = peer.lastRoute;
  if (!last || last->server != srv || last->conn != conn || !tpt::sameEndpoint(last->from, from))
    peer.lastRoute = std::make_shared<const Route>(srv, conn, from);
  return peer.lastRoute;
}

U16 codeOf(const codec::CodecError& fault) { return fault.code != 0 ? fault.code : kSyntaxError; }

// A request's fault: the code of its part that did not read (H.248.1
// 8.2.2), else the fault's own.
U16 requestCodeOf(const codec::CodecError& fault) { return fault.partCode != 0 ? fault.partCode : codeOf(fault); }

}  // namespace

void Exchange::logLater(std::string line) {
  later([this, line = std::move(line)] { up_.logLine(line); });
}

void Exchange::strangerLater(const char* what, const tpt::Endpoint& from) {
  const txn::Millis now = clock_.now();
  if (now - lastDropLog_ < kDropLogIntervalMs) return;
  lastDropLog_ = now;
  logLater(std::string("MG: ") + what + " from " + tpt::addressText(from) + ": no configured peer (" +
           std::to_string(dropped_.unknownSender) + " messages and " + std::to_string(dropped_.refusedConns) +
           " connections of no peer so far)");
}

void Exchange::connectionEndLater(const tpt::Endpoint& with, const std::string& why) {
  EndLog& log = endLogs_[tpt::hostText(with)];
  const txn::Millis now = clock_.now();
  if (now - log.last < kDropLogIntervalMs) {
    ++log.unsaid;
    return;
  }
  std::string line = "MG: TCP connection with " + tpt::addressText(with) + " ended: " + why;
  if (log.unsaid != 0)
    line += " (" + std::to_string(log.unsaid) + " more with " + tpt::hostText(with) + " since the last such line)";
  log.last = now;
  log.unsaid = 0;
  logLater(std::move(line));
}

void Exchange::received(tpt::ServerKey srv, tpt::ConnId conn, const tpt::Endpoint& from, const U8* data,
                        std::size_t len) {
  DeferScope deferred;  // what goes up waits until mu_ is released
  const bool tcp = conn != tpt::kNoConn;
  U8 encoding = LMG_ENC_TEXT;
  BudgetRef events;
  {
    MutexLock lock(mu_);
    // Until its MID is read, the peer its address most likely is pays for
    // its records.
    Peer* likely = peers_.bySource(from, tcp);
    if (likely == nullptr) {
      ++dropped_.unknownSender;
      strangerLater("dropped a message", from);
      return;
    }
    encoding = peers_.encodingAt(from, tcp, data, len);
    events = likely->events;
  }

  // Decoding needs no lock: only the encoding and a share.
  std::vector<codec::CodecError> broken;
  MgMgcoMsg* msg = nullptr;
  {
    ChargeEvents charge(events.get());
    msg = codecFor(encoding).decode(data, len, &broken);
  }
  bool wakeTicker = false;
  {
    MutexLock lock(mu_);
    if (Peer* peer = peers_.sender(from, conn, msg != nullptr ? midOf(*msg) : std::string_view())) {
      if (tracing_) traceLater(LMG_TRC_EVT_MGCP_RX, srv, *peer, data, len);
      fromPeer(*peer, routeOf(*peer, srv, conn, from), encoding, msg, broken);
    } else {
      // H.248.1 D.1.2.1: its MID names no peer at its address.
      ++dropped_.unknownSender;
      strangerLater("dropped a message", from);
    }
    wakeTicker = timerSooner();
  }
  if (wakeTicker) transport_.wake();
  mgUtlDelMgMgcoMsg(msg);
}

void Exchange::fromPeer(Peer& peer, const std::shared_ptr<const Route>& route, U8 encoding, MgMgcoMsg*& msg,
                        const std::vector<codec::CodecError>& broken) {
  ++totals_.numMsgRx;
  if (route->conn != tpt::kNoConn) {
    // A connection is the peer's once a message on it is: our requests
    // take it too, unless the one they use is up.
    if (peer.conn != route->conn && (peer.conn == tpt::kNoConn || !transport_.connected(peer.conn))) {
      peer.conn = route->conn;
      peer.connServer = route->server;
      peer.connWith = route->from;
    }
    if (peer.conn == route->conn) peer.connUp = true;
  }
  if (msg != nullptr) {
    peer.heardIn = encoding;  // a peer of either encoding is answered in the one it wrote in
    heard(peer);
  }
  if (broken.empty())
    ++peer.sts.numMsgRx;
  else
    ++dropped_.undecodable;
  const std::string sender = msg != nullptr ? senderOf(*msg) : std::string();
  answerBroken(peer, route, encoding, sender, msg != nullptr, broken);
  if (msg == nullptr) return;
  count(peer, txns_.received(peer.cfg.peerId, sender, route, *msg));
  if (forTheUser(*msg)) {
    const SpId sap = peer.cfg.sSAPId;
    later([this, sap, m = msg] { up_.transactionUp(sap, m); });
    msg = nullptr;
  }
}

void Exchange::count(Peer& peer, const txn::Arrivals& arrivals) {
  peer.sts.numRspRx += arrivals.replies;
  peer.sts.numFailRspRx += arrivals.strayReplies;
  peer.sts.numReqUnanswered += arrivals.unkept;
}

void Exchange::answerBroken(Peer& peer, const std::shared_ptr<const Route>& route, U8 encoding,
                            std::string_view sender, bool headerRead, const std::vector<codec::CodecError>& broken) {
  bool messageAnswered = false;
  for (const codec::CodecError& fault : broken) {
    switch (fault.in) {
      case codec::FaultIn::Request:
        if (fault.hasTransId) {
          // A TransactionReply only to a request whose id was read, and one
          // only (H.248.1 8.2.2, D.1.1).
          if (peer.errorAnswers.take(clock_.now()))
            count(peer, txns_.brokenRequest(peer.cfg.peerId, sender, route, fault.transId, requestCodeOf(fault)));
          break;
        }
        [[fallthrough]];  // without its id: the message's error
      case codec::FaultIn::Message:
        // H.248.1 7.1.19, 8.2.2: the message's error descriptor, once. A
        // datagram whose header does not read gets none, as its sender may
        // be anyone's address; one not read for lack of room gets 510.
        if (messageAnswered ||
            (!headerRead && route->conn == tpt::kNoConn && codeOf(fault) != kInsufficientResources))
          break;
        messageAnswered = true;
        if (peer.errorAnswers.take(clock_.now())) answerMessage(peer, *route, encoding, codeOf(fault));
        break;
      case codec::FaultIn::Reply:
        // Nothing answers it (H.248.1 8.2.2), but it is the peer's answer
        // to our request of its id: that one ends, and its user hears why.
        if (fault.hasTransId && txns_.endRequest(peer.cfg.peerId, fault.transId))
          txnStatusLater(peer.cfg.sSAPId, peer.cfg.peerId, fault.transId, MGT_IND_TXN_REPLY_UNREADABLE);
        break;
      default:
        break;  // nothing answers a Pending, an ack or an error (H.248.1 8.2.2, 8.2.3)
    }
  }
}

void Exchange::answerMessage(Peer& peer, const Route& route, U8 encoding, U16 code) {
  ErrorMessage error(ownHeader(peer), code, txn::errorText(code));
  std::string bytes;
  if (encode(encoding, error.msg(), &bytes)) sendBytes(peer, &route, bytes);
}

void Exchange::tooLong(tpt::ServerKey srv, tpt::ConnId conn, const tpt::Endpoint& from, std::size_t) {
  DeferScope deferred;  // what goes up waits until mu_ is released
  MutexLock lock(mu_);
  Peer* peer = peers_.sender(from, conn, {});
  if (peer == nullptr) {
    ++dropped_.unknownSender;
    strangerLater("dropped a message", from);
    return;
  }
  ++totals_.numMsgRx;
  ++dropped_.undecodable;
  // Its header was not read: over TCP it is the connection's, and gets 510.
  if (conn != tpt::kNoConn && peer->errorAnswers.take(clock_.now()))
    answerMessage(*peer, *routeOf(*peer, srv, conn, from), peer->encoding(), kInsufficientResources);
}

bool Exchange::accepted(tpt::ServerKey, tpt::ConnId, const tpt::Endpoint& from) {
  DeferScope deferred;  // what goes up waits until mu_ is released
  MutexLock lock(mu_);
  // A connection from a peer's host is no peer's yet: nothing is heard of
  // it, and our requests do not take it, until a message on it is the
  // peer's (fromPeer).
  if (peers_.bySource(from, true) != nullptr) return true;
  ++dropped_.refusedConns;
  strangerLater("refused a TCP connection", from);
  return false;
}

void Exchange::closed(tpt::ServerKey, tpt::ConnId conn, const tpt::Endpoint& from, tpt::CloseCause cause,
                      int err) {
  DeferScope deferred;  // what goes up waits until mu_ is released
  MutexLock lock(mu_);
  if (Peer* peer = peers_.byConn(conn)) {
    const bool wasUp = peer->connUp;
    peer->conn = tpt::kNoConn;
    peer->connUp = false;
    lost(*peer, MGT_CAUSE_PEER_CONN_LOST);
    // H.248.1 D.2: our requests go again on a new connection. One that
    // never came up is tried again by their timers only.
    if (wasUp) txns_.sendAgain(peer->cfg.peerId);
  }
  std::string why = tpt::closeCauseText(cause);
  if (err != 0) why += " (" + std::system_category().message(err) + ")";
  connectionEndLater(from, why);
}

void Exchange::serverFailed(tpt::ServerKey key, int) {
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

}  // namespace mgkit::exchange
