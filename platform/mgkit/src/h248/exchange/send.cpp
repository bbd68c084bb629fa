// The user's transactions out to peers: each transaction of a message on
// its own, requests to the SAP's first peer and kept for resends, replies
// back the way their request came and kept for its repeats.
#include <optional>
#include <string_view>

#include "h248/exchange/exchange.h"
#include "mgkit/mgco_errors.h"
#include "mgkit/mgco_utl.h"
#include "mgkit/wire_status.h"

namespace mgkit::exchange {

namespace {

U32 transIdOf(const MgMgcoTxn& t) {
  switch (t.type.val) {
    case MGT_TXNREQ:
      return t.u.req.transId.val;
    case MGT_TXNREPLY:
      return t.u.reply.transId.val;
    case MGT_TXNPEND:
      return t.u.pend.transId.val;
    default:
      return 0;
  }
}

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
      if (peer != nullptr && sendRecords(*peer, nullptr, *msg)) ++sent;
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

bool Exchange::sendTxn(SpId sap, const MgMgcoMsg& header, MgMgcoTxn& t) {
  U32 id = transIdOf(t);
  // Answers go to whoever asked (one of the SAP's peers at most has a
  // request of that id up); the rest to the SAP's first peer.
  const std::optional<U32> asked =
      t.type.val == MGT_TXNREQ ? std::nullopt : txns_.requester(static_cast<txn::GroupKey>(sap), id);
  Peer* peer = asked ? peers_.find(*asked) : peers_.firstOf(sap);
  if (peer == nullptr) {
    deferTxnStatus(sap, 0, id, MGT_IND_TXN_REFUSED);
    return false;
  }
  const U32 key = peer->cfg.peerId;
  if (std::string_view mid = midOf(header); !mid.empty() && mid != peer->lastMid) peer->lastMid.assign(mid);
  txn::ViaPtr via;
  if (t.type.val == MGT_TXNREQ) {
    const txn::Refusal refusal = txns_.reserveRequest(key, t.u.req);
    id = t.u.req.transId.val;  // given one even when refused, to tell of it
    if (refusal != txn::Refusal::None) {
      deferTxnStatus(sap, key, id, MGT_IND_TXN_REFUSED);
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
    deferTxnStatus(sap, key, id, MGT_IND_TXN_REFUSED);
    return false;
  }
  if (t.type.val == MGT_TXNREQ)
    txns_.requestSent(key, t.u.req.transId.val, std::make_shared<Encoded>(std::move(bytes)));
  return true;
}

}  // namespace mgkit::exchange
