// The wire's table of peers.
#include "wire/wire_peers.h"

#include "mgkit/wire_status.h"
#include "wire/wire_codec.h"
#include "wire/wire_messages.h"

namespace mgkit::wire {

// The first failing check decides the reason. set() reports no errors, so a configuration has to
// pass here first.
U16 PeerTable::refusal(const MgGcpEntCfg& cfg) {
  if (cfg.peerAddrTbl.count == 0) return LMG_REASON_PEER_NO_ADDRESS;
  if (cfg.peerAddrTbl.count > LMG_MAX_NET_ADDRS) return LCM_REASON_INVALID_PAR_VAL;
  for (U8 i = 0; i < cfg.peerAddrTbl.count; ++i) {
    // Port 0 will do here: only whether the address converts matters, and set() converts it again
    // with the real port.
    if (!tpt::endpointOf(cfg.peerAddrTbl.netAddr[i], 0)) return LCM_REASON_INVALID_PAR_VAL;
  }
  if (cfg.transportType > LMG_TPT_TCP) return LCM_REASON_INVALID_PAR_VAL;
  if (!encodingKnown(cfg.encodingScheme)) return LMG_REASON_ENCODING_UNSUPPORTED;
  if (versionOf(cfg.version) == 0) return LMG_REASON_VERSION_UNSUPPORTED;
  return 0;
}

void PeerTable::set(const MgGcpEntCfg& cfg) {
  WirePeer& peer = peers_[cfg.peerId];
  // Compared before cfg is overwritten; a new peer compares against a default configuration and
  // has no connection to lose.
  const bool moved = peer.cfg.transportType != cfg.transportType;
  peer.cfg = cfg;
  peer.addrs.clear();
  // A configured port wins; otherwise binary gets 2945, and text or LMG_ENC_NONE gets 2944.
  const U16 port = cfg.port != 0 ? cfg.port : cfg.encodingScheme == LMG_ENC_BINARY ? kDefaultBinaryPort
                                                                                   : kDefaultTextPort;
  for (U8 i = 0; i < cfg.peerAddrTbl.count && i < LMG_MAX_NET_ADDRS; ++i) {
    if (auto ep = tpt::endpointOf(cfg.peerAddrTbl.netAddr[i], port)) peer.addrs.push_back(*ep);
  }
  if (moved) peer.conn = tpt::kNoConn;
}

WirePeer* PeerTable::find(U32 id) {
  auto it = peers_.find(id);
  return it == peers_.end() ? nullptr : &it->second;
}

// An exact host and port match returns at once, else the lowest id on that host. With peer 1 at
// port 2944 and peer 2 at 2945 on one host, source port 2945 gives peer 2 and 50000 gives peer 1.
WirePeer* PeerTable::bySource(const tpt::Endpoint& from) {
  WirePeer* hostMatch = nullptr;
  for (auto& [id, peer] : peers_) {
    for (const tpt::Endpoint& addr : peer.addrs) {
      if (!tpt::sameHost(addr, from)) continue;
      if (addr.port() == from.port()) return &peer;
      if (hostMatch == nullptr) hostMatch = &peer;
    }
  }
  return hostMatch;
}

WirePeer* PeerTable::byConn(tpt::ConnId conn) {
  // Peers without a connection all hold kNoConn, so searching for it would return one of them.
  if (conn == tpt::kNoConn) return nullptr;
  for (auto& [id, peer] : peers_) {
    if (peer.conn == conn) return &peer;
  }
  return nullptr;
}

WirePeer* PeerTable::firstOf(SpId sap) {
  for (auto& [id, peer] : peers_) {
    if (peer.cfg.sSAPId == sap) return &peer;
  }
  return nullptr;
}

}  // namespace mgkit::wire
