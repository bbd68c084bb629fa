// What the user of an upper SAP may ask of the exchange besides sending: end
// its own transactions and a peer's association, count what is pending.
#include "mgkit/wire_status.h"
#include "h248/exchange/exchange.h"

namespace mgkit::exchange {

Peer* Exchange::peerOfUser(SpId sap, std::optional<U32> peerId) {
  if (!peerId) return peers_.firstOf(sap);
  Peer* peer = peers_.find(*peerId);
  // Another SAP's peer is not this user's to touch.
  return peer != nullptr && peer->cfg.sSAPId == sap ? peer : nullptr;
}

U16 Exchange::endRequest(SpId sap, std::optional<U32> peerId, U32 transId) {
  MutexLock lock(mu_);
  Peer* peer = peerOfUser(sap, peerId);
  if (peer == nullptr) return LCM_REASON_PEERCFG_NOT_DONE;
  return txns_.endRequest(peer->cfg.peerId, transId) ? LCM_REASON_NOT_APPL : LMG_REASON_NO_SUCH_TXN;
}

U16 Exchange::endAssociation(SpId sap, std::optional<U32> peerId) {
  DeferScope deferred;  // the peer's loss goes up once mu_ is released
  MutexLock lock(mu_);
  Peer* peer = peerOfUser(sap, peerId);
  if (peer == nullptr) return LCM_REASON_PEERCFG_NOT_DONE;
  // Only ours end: the peer's requests keep their replies, so that a
  // repeat is answered and never run twice (H.248.1 D.1.1).
  txns_.endRequests(peer->cfg.peerId);
  if (peer->conn != tpt::kNoConn) transport_.drop(peer->conn);
  peer->conn = tpt::kNoConn;
  lost(*peer, MGT_CAUSE_PEER_ENDED);
  return LCM_REASON_NOT_APPL;
}

U16 Exchange::pendingOf(SpId sap, std::optional<U32> peerId, txn::PeerFigures* figures) {
  MutexLock lock(mu_);
  Peer* peer = peerOfUser(sap, peerId);
  if (peer == nullptr) return LCM_REASON_PEERCFG_NOT_DONE;
  *figures = txns_.figures(peer->cfg.peerId);
  return LCM_REASON_NOT_APPL;
}

}  // namespace mgkit::exchange
