// The H.248 layer's exchange: its servers on a transport, its peers, the
// transaction layer between them and the layer above, and the codecs
// between records and bytes. It is handed its transport, clock, codecs and
// the layer above (ExchangeUp), and owns the runtime state of its peers and
// servers. The layer's management configures it (with what it checked
// already); the user's transactions go out through send(); what peers
// send, and what becomes of the user's transactions, goes up through
// ExchangeUp, never while the exchange's lock is held. The transport's
// thread, the layer's and the user's may call it at once.
//
// Its members are defined in four files:
//   exchange.cpp  construction, configuration, status and counters,
//                 servers, the timers' tick, the ways out to peers (encode,
//                 send), what the transaction layer asks (TxnSink), a peer
//                 heard or lost
//   receive.cpp   what the transport brings (TransportUser): messages read,
//                 faults answered, connections accepted and closed, the
//                 log lines on what came from no peer
//   send.cpp      the user's transactions out (send), and those that
//                 cannot go refused
//   control.cpp   the user's other requests: end a request or a peer's
//                 association, count what is pending
// and its parts in files of their own: peers.h, messages.h (the messages
// it makes), codecs.h, route.h, exchange_up.h.
#pragma once

#include <cassert>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convergence/transport/carrier.h"
#include "h248/exchange/codecs.h"
#include "h248/exchange/exchange_up.h"
#include "h248/exchange/messages.h"
#include "h248/exchange/peers.h"
#include "h248/exchange/route.h"
#include "h248/txn/txn_layer.h"
#include "mgkit/deferral.h"
#include "mgkit/lmg_types.h"
#include "mgkit/mgco.h"
#include "system/mutex.h"

namespace mgkit::exchange {

// Default bound of outstanding transactions when the configuration gives none.
inline constexpr U32 kDefaultMaxOutstanding = 2000;

// A sender that is no peer, and connections ending with a host, are logged
// at most this often.
inline constexpr txn::Millis kDropLogIntervalMs = 1000;

// Messages that never reach a peer's transactions, whole or in part.
struct Dropped {
  U32 unknownSender = 0;  // from no configured peer: its address, or its MID
  U32 undecodable = 0;    // not read whole (answered as H.248.1 has it)
  U32 refusedConns = 0;   // TCP connections of no configured peer
};

class Exchange : tpt::TransportUser, public tpt::Ticker, txn::TxnSink {
 public:
  // What it is handed outlives it. The transport may call it until its
  // servers are closed and its ticker taken back, which the destructor
  // does; a transport with a thread of its own is stopped first.
  Exchange(tpt::Carrier& transport, const txn::Clock& clock, const Codecs& codecs, ExchangeUp& up);
  ~Exchange() override;
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // ---- management ----
  // The general configuration; from now on the thread that serves the
  // transport ticks.
  void configure(const MgGenCfg& gen);
  // Traces on or off: while on, every message sent to or received from a
  // peer goes up with its bytes (ExchangeUp::pduTrace); off, it costs one check.
  void trace(bool on);
  void setPeer(const MgGcpEntCfg& cfg);
  void removePeer(U32 peerId);
  // Opens a server whose counters are convergence SAP hiSap's; the
  // socket's errno, or 0. A server that does not open is reported by alarm.
  int openServer(const MgTptSrvCfg& cfg, SpId hiSap);
  // Closes a server; the peers it alone reached are reported lost.
  void closeServer(U16 srvId);
  // Closes every server, forgets every peer and transaction; traces off.
  void reset();

  std::optional<MgTptSrvSta> serverStatus(U16 srvId);
  // The peer's figures in a status record made from its configuration.
  void peerStatus(U32 peerId, MgPeerSta* sta);
  // The peer's counters, zeroed when asked.
  MgPeerSts peerCounters(U32 peerId, bool zero);
  MgGenSts totals(bool zero);
  Dropped dropped();

  // ---- the user ----
  // Sends the user's message on upper SAP sap. ROK: taken; RFAILED: not
  // one transaction could go, and the message is still the caller's. Each
  // refused transaction is also reported to the user as a status.
  S16 send(SpId sap, MgMgcoMsg* msg);
  // The user's control and audit of a peer of upper SAP sap: peerId, or
  // the SAP's first peer when none is named. Each gives LCM_REASON_NOT_APPL
  // when done, else the reason it was not (LCM_REASON_PEERCFG_NOT_DONE: no
  // such peer on sap).
  // Our request transId to the peer ends: no more resends, no time-out, its
  // reply dropped. LMG_REASON_NO_SUCH_TXN when it is not outstanding.
  U16 endRequest(SpId sap, std::optional<U32> peerId, U32 transId);
  // Our requests to the peer end, its TCP connection closes and it is
  // reported lost (MGT_CAUSE_PEER_ENDED) until heard again. Its requests
  // keep their answers for repeats.
  U16 endAssociation(SpId sap, std::optional<U32> peerId);
  // The peer's transactions pending each way.
  U16 pendingOf(SpId sap, std::optional<U32> peerId, txn::PeerFigures* figures);

  // Runs the transaction layer's timers that are due (on the thread that
  // serves the transport, as its ticker); milliseconds until the next.
  int tick() override;

 private:
  struct Server {
    MgTptSrvCfg cfg{};
    bool open = false;
    tpt::Endpoint bound;
  };

  // Transport events (its thread).
  void received(tpt::ServerKey srv, tpt::ConnId conn, const tpt::Endpoint& from, const U8* data,
                std::size_t len) override;
  void tooLong(tpt::ServerKey srv, tpt::ConnId conn, const tpt::Endpoint& from, std::size_t len) override;
  bool accepted(tpt::ServerKey srv, tpt::ConnId conn, const tpt::Endpoint& from) override;
  void closed(tpt::ServerKey srv, tpt::ConnId conn, const tpt::Endpoint& peer, tpt::CloseCause cause,
              int err) override;
  void serverFailed(tpt::ServerKey srv, int err) override;

  // The transaction layer's sends and reports.
  bool resend(txn::PeerKey peer, const txn::Via* via, const txn::WireCopy& copy) override REQUIRES(mu_);
  void sendOwn(txn::PeerKey peer, const txn::Via* via, const MgMgcoTxn& txn) override REQUIRES(mu_);
  void answerFault(txn::PeerKey peer, const txn::Via* via, const MgMgcoTxn& txn) override REQUIRES(mu_);
  void timedOut(txn::PeerKey peer, U32 transId) override REQUIRES(mu_);
  txn::HeldPtr hold(txn::PeerKey peer, const MgMgcoMsg& msg, const MgMgcoTxn& txn) override REQUIRES(mu_);
  void handUp(txn::PeerKey peer, txn::HeldPtr held) override REQUIRES(mu_);

  // A server closed: the peers' connections through it are gone, and a
  // peer no open server reaches any more is lost.
  void serverGone(Server& srv) REQUIRES(mu_);
  const Server* serverFor(const Peer& peer, tpt::Endpoint* to) const REQUIRES(mu_);
  // What our messages to the peer carry where the application's header
  // (when given) leaves them out.
  OwnHeader ownHeader(const Peer& peer, const MgMgcoMsg* header = nullptr) const REQUIRES(mu_);
  // Sent, or not; Later: on the peer's TCP connection, which has just
  // ended: its end, told after, sends our requests again on a new one
  // (or their timers do).
  enum class Sent : U8 { Yes, No, Later };
  Sent sendBytes(Peer& peer, const txn::Via* via, const std::string& bytes) REQUIRES(mu_);
  bool encode(U8 encoding, const MgMgcoMsg& msg, std::string* out);
  bool sendRecords(Peer& peer, const txn::Via* via, const MgMgcoMsg& msg) REQUIRES(mu_);
  bool sendTxn(SpId sap, const MgMgcoMsg& header, MgMgcoTxn& t) REQUIRES(mu_);
  // The peer the user of sap names (or its first); null when sap has no such.
  Peer* peerOfUser(SpId sap, std::optional<U32> peerId) REQUIRES(mu_);
  // A message the peer sent, read in encoding (msg null: its header did
  // not read), with the faults of what did not read: its transactions to
  // the transaction layer and up (msg taken then, and set null), the
  // faults answered.
  void fromPeer(Peer& peer, const std::shared_ptr<const Route>& route, U8 encoding, MgMgcoMsg*& msg,
                const std::vector<codec::CodecError>& broken) REQUIRES(mu_);
  // sender: whose requests the message's are (its MID, as senderOf gives it).
  void answerBroken(Peer& peer, const std::shared_ptr<const Route>& route, U8 encoding, std::string_view sender,
                    bool headerRead, const std::vector<codec::CodecError>& broken) REQUIRES(mu_);
  // An error for a whole message, in encoding, back the way it came.
  void answerMessage(Peer& peer, const Route& route, U8 encoding, U16 code) REQUIRES(mu_);
  void count(Peer& peer, const txn::Arrivals& arrivals) REQUIRES(mu_);
  void heard(Peer& peer) REQUIRES(mu_);
  void lost(Peer& peer, U16 cause) REQUIRES(mu_);
  // The thread's deferral queue (mgkit/deferral.h) as the exchange uses it:
  // up runs once mu_ is released and the caller's scope ends, since every
  // entry opens a DeferScope before it takes mu_. A build without NDEBUG
  // checks both: that a scope is open, and that up finds mu_ released.
  template <typename Up>
  void defer(Up&& up) REQUIRES(mu_) {
    assert(deferring());  // else up would run now, under mu_
    mgkit::defer([this, up = std::forward<Up>(up)] {
      mu_.AssertNotHeld();  // else the scope was opened after mu_ was taken
      up();
    });
  }
  // A transaction status to the user of sap (peerId 0: no peer).
  void deferTxnStatus(SpId sap, U32 peerId, U32 transId, U16 code, const char* why = nullptr) REQUIRES(mu_);
  // The user's transaction t could not go, for why: numbered when it is a
  // request without an id, then told to the user and logged, once.
  void deferRefusal(SpId sap, U32 peerId, MgMgcoTxn& t, const char* why) REQUIRES(mu_);
  void deferLogLine(std::string line) REQUIRES(mu_);
  // The trace of a message through server `through` (LMG_TRC_EVT_MGCP_TX or
  // _RX), with a copy of its bytes.
  void deferTrace(U16 evnt, tpt::ServerKey through, const Peer& peer, const U8* data, std::size_t len)
      REQUIRES(mu_);
  const Codec& codecFor(U8 encoding) const { return codecs_.of(encoding); }
  // A line on what came from no peer, at most every kDropLogIntervalMs.
  void deferStrangerLine(const char* what, const tpt::Endpoint& from) REQUIRES(mu_);
  // A line on a TCP connection's end, for each host at most every
  // kDropLogIntervalMs, with the count of those left unsaid.
  void deferConnectionEndLine(const tpt::Endpoint& with, const std::string& why) REQUIRES(mu_);
  // The peer's TCP connection, which our requests use, is closed.
  void closeConnection(Peer& peer, const std::string& why) REQUIRES(mu_);

  // A timer is now due before the thread that serves the transport means
  // to tick: it must be woken, unless it is the caller.
  bool timerSooner() REQUIRES(mu_);

  // Constant after construction.
  tpt::Carrier& transport_;
  const txn::Clock& clock_;
  const Codecs& codecs_;
  ExchangeUp& up_;

  Mutex mu_;
  txn::TxnLayer txns_ GUARDED_BY(mu_);
  PeerTable peers_ GUARDED_BY(mu_);
  std::map<U16, Server> servers_ GUARDED_BY(mu_);
  bool rspAck_ GUARDED_BY(mu_) = false;   // ask every reply's ack
  bool tracing_ GUARDED_BY(mu_) = false;  // messages traced up
  MgGenSts totals_ GUARDED_BY(mu_){};
  Dropped dropped_ GUARDED_BY(mu_){};
  txn::Millis lastDropLog_ GUARDED_BY(mu_) = -kDropLogIntervalMs;
  struct EndLog {
    txn::Millis last = -kDropLogIntervalMs;
    U32 unsaid = 0;
  };
  std::map<std::string, EndLog> endLogs_ GUARDED_BY(mu_);  // by host
  txn::Millis tickDue_ GUARDED_BY(mu_) = 0;  // when the thread that serves ticks next
  U32 peerlessIds_ GUARDED_BY(mu_) = 0;      // the last id given a request refused for want of a peer
};

}  // namespace mgkit::exchange
