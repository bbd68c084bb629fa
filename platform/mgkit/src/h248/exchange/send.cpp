// The user's transactions out to peers: each transaction of a message on
// its own, requests to the SAP's first peer and kept for resends, replies
// back the way their request came and kept for its repeats.
#include <optional>
#include <string>
#include <string_view>

#include "h248/exchange/exchange.h"
#include "mgkit/mgco_errors.h"
#include "mgkit/mgco_utl.h"
#include "mgkit/wire_status.h"

namespace mgkit::exchange {

namespace {

U32 transIdOf(const MgMgcoTxn& t) { return mgUtlTransIdOf(&t); }

// Why a transaction of the user could not go, as its status and the log say.
constexpr char kNoPeer[] = "no peer on its SAP";
constexpr char kTooMany[] = "too many transactions outstanding";
constexpr char kIdInUse[] = "a request of that id is outstanding already";
constexpr char kNoForm[] = "it could not be encoded";
constexpr char kNoServer[] = "no open server reaches its peer";
constexpr char kNotTaken[] = "the transport did not take it";

}  // namespace

S16 Exchange::send(SpId sap, MgMgcoMsg* msg) {
  if (msg == nullptr || !msg->body.type.pres) return RFAILED;
  DeferScope deferred;  // what goes up waits until mu_ is released
  U32 sent = 0;
  bool wakeTicker = false;
  {
    MutexLock lock(mu_);
    if (msg->body.type.val == MGT_ERRDESC) {
      // An error that names no transaction: to the SAP's peer.
      Peer* peer = peers_.firstOf(sap);
      if (peer != nullptr && sendRecords(*peer, nullptr, *msg)) {
        ++sent;
      } else {
        deferLogLine("MG: an error message on SAP " + std::to_string(sap) +
                     " not sent: " + (peer == nullptr ? kNoPeer : kNotTaken));
      }
    } else if (msg->body.type.val == MGT_TXN && msg->body.u.tl.txns != nullptr) {
      const MgMgcoTxnLst& tl = msg->body.u.tl;
      for (U16 i = 0; tl.num.pres && i < tl.num.val; ++i) {
        if (tl.txns[i] != nullptr && tl.txns[i]->type.pres && sendTxn(sap, *msg, *tl.txns[i])) ++sent;
      }
    }
    wakeTicker = timerSooner();
  }
  if (wakeTicker) transport_.wake();
  if (sent == 0) return RFAILED;  // the caller keeps it
  mgUtlDelMgMgcoMsg(msg);
  return ROK;
}

void Exchange::deferRefusal(SpId sap, U32 peerId, MgMgcoTxn& t, const char* why) {
  if (t.type.val == MGT_TXNREQ && (!t.u.req.transId.pres || t.u.req.transId.val == 0)) {
    // No peer's count to take it from: numbered from one of its own.
    if (++peerlessIds_ == 0) peerlessIds_ = 1;
    t.u.req.transId = {PRSNT_NODEF, peerlessIds_};
  }
  const U32 id = transIdOf(t);
  deferLogLine("MG: transaction " + std::to_string(id) + " on SAP " + std::to_string(sap) +
               " not sent: " + why);
  deferTxnStatus(sap, peerId, id, MGT_IND_TXN_REFUSED, why);
}

bool Exchange::sendTxn(SpId sap, const MgMgcoMsg& header, MgMgcoTxn& t) {
  U32 id = transIdOf(t);
  // Answers go to whoever asked (one of the SAP's peers at most has a
  // request of that id up); the rest to the SAP's first peer.
  const std::optional<U32> asked =
      t.type.val == MGT_TXNREQ ? std::nullopt : txns_.requester(static_cast<txn::GroupKey>(sap), id);
  Peer* peer = asked ? peers_.find(*asked) : peers_.firstOf(sap);
  if (peer == nullptr) {
    deferRefusal(sap, 0, t, kNoPeer);
    return false;
  }
  const U32 key = peer->cfg.peerId;
  if (std::string_view mid = midOf(header); !mid.empty() && mid != peer->lastMid) peer->lastMid.assign(mid);
  txn::ViaPtr via;
  if (t.type.val == MGT_TXNREQ) {
    const txn::Refusal refusal = txns_.reserveRequest(key, t.u.req);
    id = t.u.req.transId.val;  // given one even when refused, to tell of it
    if (refusal != txn::Refusal::None) {
      deferRefusal(sap, key, t, refusal == txn::Refusal::IdInUse ? kIdInUse : kTooMany);
      return false;
    }
    // Nothing to send it from, nor a server address to write as our MID.
    if (tpt::Endpoint to; peer->conn == tpt::kNoConn && serverFor(*peer, &to) == nullptr) {
      deferRefusal(sap, key, t, kNoServer);
      return false;
    }
  }
  if (t.type.val == MGT_TXNREPLY) {
    via = txns_.prepareReply(key, t.u.reply);
    if (rspAck_) t.u.reply.immAck.pres = PRSNT_NODEF;
  }
  if (t.type.val == MGT_TXNPEND) via = txns_.pendingByUser(key, id);
  OneTxnMessage one(&header, &t, ownHeader(*peer, &header));
  std::string bytes;
  const bool encoded = encode(peer->encoding(), one.msg(), &bytes);
  const Sent sent = encoded ? sendBytes(*peer, via.get(), bytes) : Sent::No;
  if (t.type.val == MGT_TXNREPLY && txns_.executing(key, id)) {
    // A reply that could not go is kept all the same: a repeat of its
    // request gets it by the way the repeat comes (H.248.1 D.1.1).
    if (encoded) {
      txns_.replySent(key, id, std::make_shared<Encoded>(std::move(bytes)), sent == Sent::Yes);
      return true;
    }
    // One that has no form on the wire leaves its request to an error,
    // not to Pendings for ever (D.1.4).
    txns_.replyFailed(key, id, kInternalGatewayError);
  }
  // A request whose connection has just ended goes again as those sent on it do.
  if (sent == Sent::No || (sent == Sent::Later && t.type.val != MGT_TXNREQ)) {
    tpt::Endpoint to;
    deferRefusal(sap, key, t, !encoded ? kNoForm : serverFor(*peer, &to) == nullptr ? kNoServer : kNotTaken);
    return false;
  }
  if (t.type.val == MGT_TXNREQ)
    txns_.requestSent(key, t.u.req.transId.val, std::make_shared<Encoded>(std::move(bytes)));
  return true;
}

}  // namespace mgkit::exchange
