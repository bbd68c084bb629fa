// The peers the exchange talks to: each configured peer with the addresses it
// is reached at, its MID, its TCP connection, whether it is heard, the
// header of our messages to it and its counters. A sender is a peer only
// when its address is in a peer's address table, and, where several peers
// share that address or the peer's MID is configured, when the MID its
// message carries names the peer; a domain-name MID is a name, never
// looked up.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convergence/transport/endpoint.h"
#include "convergence/transport/transport.h"
#include "h248/txn/clock.h"
#include "mgkit/lmg_types.h"
#include "system/event_budget.h"
#include "system/mem_stats.h"

namespace mgkit::exchange {

struct Route;

// Ports a peer is reached at when its configuration names none.
inline constexpr U16 kDefaultTextPort = 2944;
inline constexpr U16 kDefaultBinaryPort = 2945;
// The most of the region a peer's decoded messages hold at once: past it
// its next message gets 510, and other peers' messages still decode.
inline constexpr std::size_t kPeerEventShare = kRegionBudget / 4;
// Error answers to what of a peer's messages does not read: at most this
// many a second, so that junk sent in its name cannot make the layer an
// amplifier.
inline constexpr int kErrorAnswersPerSecond = 10;

// A count of answers that starts again each second.
class AnswerLimit {
 public:
  // Whether one more may go now (and counts it).
  bool take(txn::Millis now);

 private:
  txn::Millis since_ = 0;
  int sent_ = 0;
};

struct Peer {
  MgGcpEntCfg cfg{};
  std::vector<tpt::Endpoint> addrs;  // its address table, at its port
  std::string mid;                   // its configured MID, canonical; empty: none configured
  tpt::ConnId conn = tpt::kNoConn;   // its TCP connection, when it has one
  tpt::ServerKey connServer = 0;
  tpt::Endpoint connWith;  // that connection's far end
  bool connUp = false;        // something came on conn: made again when it is lost
  bool up = false;            // heard since configured or last lost
  std::string lastMid;        // the MID of the application's last message to it
  U8 heardIn = LMG_ENC_TEXT;  // the encoding of its last message
  MgPeerSts sts{};
  // The way its last message came: the next ones, mostly coming the same
  // way, share it, and the cache of replies holds it once, not per reply.
  std::shared_ptr<const Route> lastRoute;
  // What its decoded messages count against, for as long as they live.
  BudgetRef events{kPeerEventShare};
  AnswerLimit errorAnswers;

  bool tcp() const { return cfg.transportType == LMG_TPT_TCP; }
  // The encoding our messages to it go in: its own, or for a peer of
  // either encoding the one it last wrote in.
  U8 encoding() const { return cfg.encodingScheme == LMG_ENC_NONE ? heardIn : cfg.encodingScheme; }
};

class PeerTable {
 public:
  // Why a peer's configuration cannot be taken: a confirm reason, or 0.
  static U16 refusal(const MgGcpEntCfg& cfg);
  // Takes the configuration (a reconfigured peer keeps its counters).
  void set(const MgGcpEntCfg& cfg);
  void remove(U32 id) { peers_.erase(id); }
  void clear() { peers_.clear(); }

  Peer* find(U32 id);
  // The peer a message from `from` (over TCP or UDP) is read for before
  // its MID is known: of those whose address table holds its address, the
  // one at that port, else the first. Null when none is.
  Peer* bySource(const tpt::Endpoint& from, bool tcp);
  // The encoding a message from `from` is read in: the one every peer at
  // its address is configured with, else the one its first byte shows.
  U8 encodingAt(const tpt::Endpoint& from, bool tcp, const U8* data, std::size_t len);
  // The peer that sent a message from `from`: among the peers at its
  // address, the one its MID (canonical; empty when it did not read) names
  // (a peer's configured MID, or for a peer without one the address MID of
  // an address it is reached at), else the only one there when it has no
  // MID configured. A message whose MID did not read is else its TCP
  // connection's peer's, or the peer's at the very address and port of the
  // datagram when that peer has no MID configured. Null when no configured
  // peer sent it.
  Peer* sender(const tpt::Endpoint& from, tpt::ConnId conn, std::string_view mid);
  Peer* byConn(tpt::ConnId conn);
  // The first peer of an upper SAP (the lowest id); null when it has none.
  Peer* firstOf(SpId sap);
  std::map<U32, Peer>& all() { return peers_; }

 private:
  std::map<U32, Peer> peers_;
};

}  // namespace mgkit::exchange
