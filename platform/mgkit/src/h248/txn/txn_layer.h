// The H.248 transaction layer (H.248.1 section 8, Annex D): ids of our
// requests, their resends and time-outs, Pending both ways, acks, and the
// cache of replies that answers a repeated request without executing it
// twice: a peer's request runs at most once. A peer's requests are its
// senders' (the MID a message carries), whose ids they are. The peers of
// a group (the exchange's upper SAP) are answered by one application,
// whose reply names an id only: a request whose id is up to the
// application from another sender of the group waits until that one is
// answered, so that each reply goes to the sender it answers. It reads
// and writes records only; the bytes it may send again are the exchange's
// (WireCopy), the way back to a sender too (Via), and a request held back
// (Held). Time comes from the clock it is given; nothing happens but in
// its calls. Not thread-safe: its owner serialises the calls.
#pragma once

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "h248/txn/clock.h"
#include "h248/txn/kept_ids.h"
#include "h248/txn/txn_timing.h"
#include "mgkit/mgco.h"

namespace mgkit::txn {

using PeerKey = U32;
// The peers one application answers.
using GroupKey = U32;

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
  // The bytes it keeps.
  virtual std::size_t size() const = 0;
};
using ViaPtr = std::shared_ptr<const Via>;
using CopyPtr = std::shared_ptr<const WireCopy>;

// A peer's request held back from the application until its turn:
// likewise.
class Held {
 public:
  virtual ~Held() = default;
};
using HeldPtr = std::unique_ptr<Held>;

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
  // Sends the error reply to a request with id 0, at most as often as
  // answers to what a peer gets wrong may go.
  virtual void answerFault(PeerKey peer, const Via* via, const MgMgcoTxn& txn) = 0;
  // A request of ours got no answer; said once per request.
  virtual void timedOut(PeerKey peer, U32 transId) = 0;
  // Request txn of msg from the peer, kept to go up later; null when it
  // cannot be kept.
  virtual HeldPtr hold(PeerKey peer, const MgMgcoMsg& msg, const MgMgcoTxn& txn) = 0;
  // The request held comes to its turn: up to the application.
  virtual void handUp(PeerKey peer, HeldPtr held) = 0;
};

// How a peer is reached: it sets the resend schedule of our requests.
enum class Transport : U8 { Udp, Tcp };

struct Limits {
  U32 maxOutstanding = 0;            // our requests awaiting replies and the peers' executing
  Millis initRtt = kDefaultInitRttMs;
  // Each peer's requests executing or answered with a reply kept for
  // repeats: past it the peer's new requests are refused (510).
  std::size_t maxCachedReplies = 0;
  // The bytes of the replies kept for each peer: past them likewise.
  std::size_t maxReplyBytes = 0;
};

// Cached replies per outstanding transaction allowed: replies stay up to
// the long timer, outstanding ones only for their round trip.
inline constexpr std::size_t kCachedRepliesPerOutstanding = 16;
// Bytes of cached replies per outstanding transaction allowed.
inline constexpr std::size_t kReplyBytesPerOutstanding = 16 * 1024;
// Records a peer's ids take (a request executing or replied, a run of ids
// answered otherwise) per reply kept: past them a new request is refused
// (510), and that refusal kept only when it takes no record of its own.
inline constexpr std::size_t kIdRecordsPerCachedReply = 4;
// Items of one TransactionResponseAck looked at; more are ignored.
inline constexpr U16 kMaxAckItems = 256;
// Error code of an incoming request refused for lack of room.
inline constexpr U16 kErrInsufficientResources = 510;
// Error code of a request with id 0, which is not executed.
inline constexpr U16 kErrTransactionSyntax = 403;
// Error code of a request whose reply cannot go: the reply has no form on
// the wire, or none that fits a message.
inline constexpr U16 kErrInternal = 500;

enum class Refusal { None, TooMany, IdInUse };

// What came in, for the peer's counters.
struct Arrivals {
  U32 replies = 0;       // replies left for the application
  U32 strayReplies = 0;  // replies and Pendings to nothing outstanding
  U32 unkept = 0;        // requests refused with no room to keep the refusal
};

struct PeerFigures {
  U32 pendingOut = 0;  // our requests awaiting a reply
  U32 pendingIn = 0;   // the peer's requests the application executes, or is to
  Millis rtt = 0;
  std::size_t idRecords = 0;   // what its requests' ids take (Limits, kIdRecordsPerCachedReply)
  std::size_t replyBytes = 0;  // the bytes of the replies kept for it
};

class TxnLayer {
 public:
  TxnLayer(const Clock& clock, TxnSink& sink, Limits limits, U32 seed = 1);

  void setLimits(const Limits& limits);
  // Adds the peer, or sets how a known one is reached and its group.
  void addPeer(PeerKey peer, Transport transport, GroupKey group);
  // Forgets the peer's transactions; nobody is told.
  void removePeer(PeerKey peer);
  void clear();

  // Our request to the peer: its id is the one it carries, else the next of
  // our count for the peer that is neither outstanding nor ended within
  // LONG-TIMER (the peer may keep its reply that long), written into req
  // even when the request is refused. Refused when the layer holds its
  // most or the id is outstanding already.
  Refusal reserveRequest(PeerKey peer, MgMgcoTxnReq& req);
  // The request went out as copy: resent until answered or given up.
  void requestSent(PeerKey peer, U32 transId, CopyPtr copy);
  // Our request ends unanswered: no more resends, no time-out, and a reply
  // to it is stray. False when it is not outstanding.
  bool endRequest(PeerKey peer, U32 transId);
  // The same for all our requests to the peer.
  void endRequests(PeerKey peer);

  // The application answers request transId: true when the request went up
  // to it from the peer and is not answered yet.
  bool executing(PeerKey peer, U32 transId) const;
  // Whose request transId, of the peers of group, is up to the
  // application; null when none is.
  std::optional<PeerKey> requester(GroupKey group, U32 transId) const;
  // Asks for an ack when the layer sent Pending for it; gives the way the
  // request came (null: the peer's address).
  ViaPtr prepareReply(PeerKey peer, MgMgcoTxnReply& reply);
  // The reply was made as copy and sent, or not when sent is false: kept
  // for repeats of the request either way.
  void replySent(PeerKey peer, U32 transId, CopyPtr copy, bool sent = true);
  // The application's reply cannot go: the request is answered with error
  // code instead, which its repeats get too, as a refusal's do.
  void replyFailed(PeerKey peer, U32 transId, U16 code);
  // The application sends a Pending itself: its reply asks for an ack
  // then too. Gives the way the request came, as prepareReply does.
  ViaPtr pendingByUser(PeerKey peer, U32 transId);

  // A decoded message from the peer, which came by via, from sender (the
  // MID it carries, as the exchange compares them). Takes out of its
  // transaction list what is the layer's (repeats, Pendings, acks, replies
  // to nothing, requests held back) and answers repeats; what is left is
  // for the application.
  Arrivals received(PeerKey peer, std::string_view sender, const ViaPtr& via, MgMgcoMsg& msg);
  // A request of the peer's sender whose id was read but not the rest: a
  // new id is answered with error code and the answer kept for its
  // repeats, as a refusal is; a known one is a repeat, answered as repeats
  // are.
  Arrivals brokenRequest(PeerKey peer, std::string_view sender, const ViaPtr& via, U32 transId, U16 code);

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
  // A peer's request up to the application or waiting its turn
  // (Executing), or answered with a reply kept for its repeats (Replied).
  // One answered otherwise (refused, or acked) is an id of its sender's
  // runs.
  enum class InState : U8 { Executing, Replied };
  struct Incoming {
    InState state = InState::Executing;
    Millis due = 0;
    ViaPtr via;
    CopyPtr reply;
    HeldPtr held;        // Executing: kept back until its turn to go up
    GroupKey group = 0;  // Executing: the group whose turn it waits for, or has
    int pendingsSent = 0;
    bool sent = false;  // the reply went out at least once
  };
  using SenderNo = U32;
  struct Sender {
    std::string name;
    std::map<U32, Incoming> incoming;
    // Ids answered with no reply kept: refused (their error the answer to
    // a repeat), or acked (kNoAnswer: a repeat is a stray copy, D.1.2.2).
    KeptIds answered;
    Millis answeredDue = 0;
  };
  // A peer's sender: whose a request is.
  struct Asker {
    PeerKey peer;
    SenderNo sender;
    bool operator==(const Asker& o) const { return peer == o.peer && sender == o.sender; }
  };
  struct Peer {
    U32 nextId = 1;
    Transport transport;
    GroupKey group;
    RttEstimator rtt;
    std::map<U32, Outgoing> outgoing;
    // Ids of our requests ended within LONG-TIMER: our count passes them.
    KeptIds ended;
    Millis endedDue = 0;
    std::map<SenderNo, Sender> senders;
    std::map<std::string, SenderNo, std::less<>> senderNos;
    SenderNo nextSender = 1;
    std::size_t ids = 0;         // its senders' incoming entries
    std::size_t runs = 0;        // its senders' runs of ids answered
    std::size_t replying = 0;    // incoming executing or replied: the replies kept, or to keep
    std::size_t replyBytes = 0;  // of the replies kept
    Peer(Transport t, GroupKey g, Millis initRtt) : transport(t), group(g), rtt(initRtt) {}
  };
  enum class Kind : U8 { Out, In, Ended, Answered };
  // When, whose, what: a sender's request, or our request (sender 0).
  using TimerKey = std::tuple<Millis, PeerKey, Kind, SenderNo, U32>;
  // The requests of a group with one id: the one up to the application,
  // and those that wait for their turn, in the order they came.
  struct Turn {
    Asker up;
    std::vector<Asker> waiting;
  };
  using Turns = std::map<std::pair<GroupKey, U32>, Turn>;

  Peer* find(PeerKey key);
  const Peer* find(PeerKey key) const;
  Incoming* incomingOf(const Asker& asker, U32 id);
  void arm(PeerKey peer, Kind kind, SenderNo sender, U32 id, Millis* due, Millis when);
  void disarm(PeerKey peer, Kind kind, SenderNo sender, U32 id, Millis due);
  // Our request ended: its id passed by our count for LONG-TIMER.
  void ended(PeerKey key, Peer& peer, U32 id);
  U32 nextFreeId(Peer& peer) const;
  void expireOutgoing(PeerKey key, Peer& peer, U32 id, Outgoing& out);
  Millis resendInterval(const Peer& peer, Outgoing& out);
  void expireIncoming(const Asker& asker, Peer& peer, Sender& sender, U32 id, Incoming& in);
  // Forgets the entry (its sender stays, perhaps idle).
  void dropIncoming(const Asker& asker, Peer& peer, Sender& sender, std::map<U32, Incoming>::iterator it);
  // Keeps id among the sender's ids answered, from `at`, with its answer.
  void keepAnswered(const Asker& asker, Peer& peer, Sender& sender, U32 id, U16 answer, Millis at);
  void expireAnswered(const Asker& asker, Peer& peer, Sender& sender);
  std::size_t maxIdRecords() const { return limits_.maxCachedReplies * kIdRecordsPerCachedReply; }
  // The sender named, made when new; forgotten once it has no request.
  SenderNo senderNamed(Peer& peer, std::string_view name);
  void forgetIfIdle(Peer& peer, SenderNo no);
  // The peer's request id while it is up to the application; null else.
  Incoming* upToApplication(PeerKey key, U32 id, Asker* asker = nullptr);
  // The request leaves Executing: its slot is free, and the next of its
  // group with its id goes up.
  void stopExecuting(const Asker& asker, U32 id, Incoming& in);
  // It keeps no reply, nor is to.
  void stopReplying(const Asker& asker, Peer& peer, U32 id, Incoming& in);
  // The request is no longer waiting for its turn or up; when it was up,
  // the next of its group with its id goes up.
  void leaveTurns(const Asker& asker, U32 id, GroupKey group);

  // Handlers of received transactions: true keeps it for the application.
  bool request(const Asker& asker, Peer& peer, Sender& sender, const ViaPtr& via, const MgMgcoMsg& msg,
               const MgMgcoTxn& t, Arrivals& counts);
  // Answers id 0 and a repeat: false for a new request.
  bool known(const Asker& asker, Sender& sender, const ViaPtr& via, U32 id);
  // Answers the new request id with error code, kept for its repeats when
  // there is room (else counted).
  void refuse(const Asker& asker, Peer& peer, Sender& sender, const Via* via, U32 id, U16 code, Arrivals& counts);
  void repeated(const Asker& asker, const ViaPtr& via, U32 id, Incoming& in);
  bool reply(PeerKey key, Peer& peer, const Via* via, const MgMgcoTxnReply& r, Arrivals& counts);
  void pending(PeerKey key, Peer& peer, U32 id, Arrivals& counts);
  void acked(const Asker& asker, Peer& peer, Sender& sender, const MgMgcoTxnRspAck& acks);

  const Clock& clock_;
  TxnSink& sink_;
  Limits limits_;
  Spread spread_;
  std::map<PeerKey, Peer> peers_;
  std::set<TimerKey> timers_;
  Turns turns_;
  U32 outgoingCount_ = 0;
  U32 executingCount_ = 0;
};

}  // namespace mgkit::txn
