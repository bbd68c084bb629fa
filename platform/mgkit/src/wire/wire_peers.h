// The peers the wire talks to: each configured peer with the addresses it
// is reached at, its TCP connection, whether it is heard, the header of
// our messages to it and its counters. A sender is a peer only when its
// address is in a peer's address table; a domain-name MID is a name, never
// looked up.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "event_budget.h"
#include "mem_stats.h"
#include "mgkit/lmg_types.h"
#include "transport/endpoint.h"
#include "transport/transport.h"

namespace mgkit::wire {

struct Route;

// Ports a peer is reached at when its configuration names none.
inline constexpr U16 kDefaultTextPort = 2944;
inline constexpr U16 kDefaultBinaryPort = 2945;
// The most of the region a peer's decoded messages hold at once: past it
// its next message gets 510, and other peers' messages still decode.
inline constexpr std::size_t kPeerEventShare = kRegionBudget / 4;

struct WirePeer {
  MgGcpEntCfg cfg{};
  std::vector<tpt::Endpoint> addrs;  // its address table, at its port
  tpt::ConnId conn = tpt::kNoConn;   // its TCP connection, when it has one
  tpt::ServerKey connServer = 0;
  bool up = false;                   // heard since configured or last lost
  std::string lastMid;               // the MID of the application's last message to it
  U8 heardIn = LMG_ENC_TEXT;         // the encoding of its last message
  MgPeerSts sts{};
  // The way its last message came: the next ones, mostly coming the same
  // way, share it, and the cache of replies holds it once, not per reply.
  std::shared_ptr<const Route> lastRoute;
  // What its decoded messages count against, for as long as they live.
  BudgetRef events{kPeerEventShare};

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

  WirePeer* find(U32 id);
  // The peer a message from `from` comes from: one whose address table
  // holds its address; among several, the one at that port. Null when
  // none is.
  WirePeer* bySource(const tpt::Endpoint& from);
  WirePeer* byConn(tpt::ConnId conn);
  // The first peer of an upper SAP (the lowest id); null when it has none.
  WirePeer* firstOf(SpId sap);
  std::map<U32, WirePeer>& all() { return peers_; }

 private:
  std::map<U32, WirePeer> peers_;
};

}  // namespace mgkit::wire
