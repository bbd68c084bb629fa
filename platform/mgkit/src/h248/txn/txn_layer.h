// The H.248 transaction layer (H.248.1 section 8, Annex D): ids of our
// requests, their resends and time-outs, Pending both ways, acks, and the
// cache of replies that answers a repeated request without executing it
// twice: a peer's request runs at most once. It reads and writes records
// only; the bytes it may send again are the exchange's (WireCopy), the
// way back to a sender too (Via). Time comes from the clock it is given;
// nothing happens but in its calls. Not thread-safe: its owner serialises
// the calls.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "h248/txn/clock.h"
#include "h248/txn/txn_timing.h"
#include "mgkit/mgco.h"

namespace mgkit::txn {

using PeerKey = U32;

// The way a message came, to answer it the same way: the exchange's, which
// derives it; the layer only keeps it.
class Via {
 public:
  virtual ~Via() = default;
};

// A transaction as it was sent, to send it again: likewise.
class WireCopy {
 public:
  virtual ~WireCopy() = default;
};
using ViaPtr = std::shared_ptr<const Via>;
using CopyPtr = std::shared_ptr<const WireCopy>;

// What the layer sends and tells, called from within its own calls.
class TxnSink {
 public:
  virtual ~TxnSink() = default;
  // Sends copy again, back the way via names, or to the peer when via is
  // null; false when it could not go.
  virtual bool resend(PeerKey peer, const Via* via, const WireCopy& copy) = 0;
  // Sends a transaction of the layer's own making: Pending,
  // TransactionResponseAck or an error reply.
  virtual void sendOwn(PeerKey peer, const Via* via, const MgMgcoTxn& txn) = 0;
  // A request of ours got no answer; said once per request.
  virtual void timedOut(PeerKey peer, U32 transId) = 0;
};

// How a peer is reached: it sets the resend schedule of our requests.
enum class Transport : U8 { Udp, Tcp };

struct Limits {
  U32 maxOutstanding = 0;            // our requests awaiting replies and the peers' executing
  Millis initRtt = kDefaultInitRttMs;
  // Each peer's requests executing or answered with a reply kept for
  // repeats: past it the peer's new requests are refused (510).
  std::size_t maxCachedReplies = 0;
};

// Cached replies per outstanding transaction allowed: replies stay up to
// the long timer, outstanding ones only for their round trip.
inline constexpr std::size_t kCachedRepliesPerOutstanding = 16;
// Ids a peer's requests keep for repeats (refused or acked, whose replies
// are not kept) per reply kept: past it a new request gets no answer.
inline constexpr std::size_t kKeptIdsPerCachedReply = 4;
// Items of one TransactionResponseAck looked at; more are ignored.
inline constexpr U16 kMaxAckItems = 256;
// Error code of an incoming request refused for lack of room.
inline constexpr U16 kErrInsufficientResources = 510;
// Error code of a request with id 0, which is not executed.
inline constexpr U16 kErrTransactionSyntax = 403;

enum class Refusal { None, TooMany, IdInUse };

// What came in, for the peer's counters.
struct Arrivals {
  U32 replies = 0;       // replies left for the application
  U32 strayReplies = 0;  // replies and Pendings to nothing outstanding
  U32 unanswered = 0;    // requests dropped: no room even to refuse them
};

struct PeerFigures {
  U32 pendingOut = 0;  // our requests awaiting a reply
  U32 pendingIn = 0;   // the peer's requests the application executes
  Millis rtt = 0;
};

class TxnLayer {
 public:
  TxnLayer(const Clock& clock, TxnSink& sink, Limits limits, U32 seed = 1);

  void setLimits(const Limits& limits);
  // Adds the peer, or sets how a known one is reached.
  void addPeer(PeerKey peer, Transport transport);
  // Forgets the peer's transactions; nobody is told.
  void removePeer(PeerKey peer);
  void clear();

  // Our request to the peer: its id is the one it carries, else the next of
  // our count for the peer (written into req). Refused when the id is
  // outstanding already, or when the layer holds its most: the request is
  // numbered then all the same, so that its refusal names it.
  Refusal reserveRequest(PeerKey peer, MgMgcoTxnReq& req);
  // The request went out as copy: resent until answered or given up.
  void requestSent(PeerKey peer, U32 transId, CopyPtr copy);
  // Our request ends unanswered: no more resends, no time-out, and a reply
  // to it is stray. False when it is not outstanding.
  bool endRequest(PeerKey peer, U32 transId);
  // The same for all our requests to the peer.
  void endRequests(PeerKey peer);

  // The application answers the peer's request transId: true when the
  // request is executing for that peer.
  bool executing(PeerKey peer, U32 transId) const;
  // Asks for an ack when the layer sent Pending for it; gives the way the
  // request came (null: the peer's address).
  ViaPtr prepareReply(PeerKey peer, MgMgcoTxnReply& reply);
  // The reply was made as copy and sent, or not when sent is false: kept
  // for repeats of the request either way.
  void replySent(PeerKey peer, U32 transId, CopyPtr copy, bool sent = true);
  // The application sends a Pending itself: its reply asks for an ack
  // then too. Gives the way the request came, as prepareReply does.
  ViaPtr pendingByUser(PeerKey peer, U32 transId);

  // A decoded message from the peer, which came by via. Takes out of its
  // transaction list what is the layer's (repeats, Pendings, acks, replies
  // to nothing) and answers repeats; what is left is for the application.
  Arrivals received(PeerKey peer, const ViaPtr& via, MgMgcoMsg& msg);
  // A request of the peer whose id was read but not the rest: a new id is
  // answered with error code and the answer kept for its repeats, as a
  // refusal is; a known one is a repeat, answered as repeats are.
  Arrivals brokenRequest(PeerKey peer, const ViaPtr& via, U32 transId, U16 code);

  // The way to the peer was lost and is to be made again (its TCP
  // connection ended): each of our requests to it is sent again at once,
  // its timers as they were.
  void sendAgain(PeerKey peer);

  // Runs what is due; milliseconds until the next thing is due.
  Millis tick();
  // When the first timer is due (perhaps one no longer needed).
  Millis nextDue() const;
  PeerFigures figures(PeerKey peer) const;
  U32 outstanding() const { return outgoingCount_ + executingCount_; }

 private:
  struct Outgoing {
    CopyPtr copy;
    Millis sentAt = 0;
    Millis heard = 0;  // sentAt, or the peer's last Pending: repeats stop T-MAX after it
    Millis due = 0;
    Millis delay = 0;  // this request's average delay, doubled at each resend
    int resends = 0;
    bool pended = false;  // the peer sent Pending: resent at the long interval
  };
  // Refused: answered with an error by the layer (510, or the fault of a
  // request that did not read). Acked: the reply is gone, the id stays to
  // drop stray copies.
  enum class InState : U8 { Executing, Replied, Refused, Acked };
  struct Incoming {
    InState state = InState::Executing;
    U16 refusal = kErrInsufficientResources;  // Refused: its code
    Millis due = 0;
    ViaPtr via;
    CopyPtr reply;
    int pendingsSent = 0;
    bool sent = false;  // the reply went out at least once
  };
  struct Peer {
    U32 nextId = 1;
    Transport transport;
    RttEstimator rtt;
    std::map<U32, Outgoing> outgoing;
    std::map<U32, Incoming> incoming;
    std::size_t replying = 0;  // incoming executing or replied: the replies kept, or to keep
    Peer(Transport t, Millis initRtt) : transport(t), rtt(initRtt) {}
  };
  enum class Kind : U8 { Out, In };
  using TimerKey = std::tuple<Millis, PeerKey, Kind, U32>;

  Peer* find(PeerKey key);
  const Peer* find(PeerKey key) const;
  void arm(PeerKey peer, Kind kind, U32 id, Millis* due, Millis when);
  void disarm(PeerKey peer, Kind kind, U32 id, Millis due);
  void expireOutgoing(PeerKey key, Peer& peer, U32 id, Outgoing& out);
  Millis resendInterval(const Peer& peer, Outgoing& out);
  void expireIncoming(PeerKey key, Peer& peer, U32 id, Incoming& in);
  void dropIncoming(PeerKey key, Peer& peer, std::map<U32, Incoming>::iterator it);
  // The peer's request id while the application executes it; null else.
  Incoming* executingIn(PeerKey key, U32 id);
  // Leaves the state with a reply kept or to keep.
  void stopReplying(Peer& peer, Incoming& in, InState next);

  // Handlers of received transactions: true keeps it for the application.
  bool request(PeerKey key, Peer& peer, const ViaPtr& via, U32 id, Arrivals& counts);
  // A new request's entry, or null: id 0, a repeat (both answered) or no
  // room to keep even its id (counted).
  Incoming* admit(PeerKey key, Peer& peer, const ViaPtr& via, U32 id, Arrivals& counts);
  void refuse(PeerKey key, Incoming& in, const Via* via, U32 id, U16 code);
  void repeated(PeerKey key, const ViaPtr& via, U32 id, Incoming& in);
  bool reply(PeerKey key, Peer& peer, const Via* via, const MgMgcoTxnReply& r, Arrivals& counts);
  void pending(PeerKey key, Peer& peer, U32 id, Arrivals& counts);
  void acked(Peer& peer, const MgMgcoTxnRspAck& acks);

  const Clock& clock_;
  TxnSink& sink_;
  Limits limits_;
  Spread spread_;
  std::map<PeerKey, Peer> peers_;
  std::set<TimerKey> timers_;
  U32 outgoingCount_ = 0;
  U32 executingCount_ = 0;
};

}  // namespace mgkit::txn
