// The exchange's table of peers.
#include "h248/exchange/peers.h"

#include "h248/codec/text_syntax.h"
#include "h248/exchange/codecs.h"
#include "h248/exchange/messages.h"
#include "mgkit/wire_status.h"

namespace mgkit::exchange {

namespace {

// Only the host counts here, not the port, so a peer may send from another port than the one it is
// reached at. A peer configured for the other transport never matches.
bool atAddress(const Peer& peer, const tpt::Endpoint& from, bool tcp) {
  if (peer.tcp() != tcp) return false;
  for (const tpt::Endpoint& addr : peer.addrs) {
    if (tpt::sameHost(addr, from)) return true;
  }
  return false;
}

// H.248.1 D.1.2.1: a MID names one logical peer.
bool namedBy(const Peer& peer, std::string_view mid) {
  if (mid.empty()) return false;
  // A configured MID decides alone: when it differs, the peer's addresses are not tried as names.
  if (!peer.mid.empty()) return codec::text::equalsIgnoringCase(peer.mid, mid);
  for (const tpt::Endpoint& addr : peer.addrs) {
    if (codec::text::equalsIgnoringCase(tpt::addressText(addr), mid)) return true;
  }
  return false;
}

std::string canonicalOf(const MgMid& mid) {
  // The length is checked before val is read. The empty string returned here is what Peer::mid
  // holds for no MID configured.
  if (!mid.pres || mid.len == 0 || mid.len > LMG_MAX_MID_LEN) return {};
  return canonicalMidOf(std::string_view(reinterpret_cast<const char*>(mid.val), mid.len));
}

}  // namespace

bool AnswerLimit::take(txn::Millis now) {
  // A window starts with the first call 1000 ms or more after the last start: begun at 5000, it
  // refuses an eleventh answer at 5400 and counts afresh from 6000. A clock that reads earlier
  // than since_ starts one too, so a start in the future cannot hold answers back.
  if (now - since_ >= 1000 || now < since_) {
    since_ = now;
    sent_ = 0;
  }
  if (sent_ >= kErrorAnswersPerSecond) return false;
  ++sent_;
  return true;
}

U16 PeerTable::refusal(const MgGcpEntCfg& cfg) {
  if (cfg.peerAddrTbl.count == 0) return LMG_REASON_PEER_NO_ADDRESS;
  if (cfg.peerAddrTbl.count > LMG_MAX_NET_ADDRS) return LCM_REASON_INVALID_PAR_VAL;
  for (U8 i = 0; i < cfg.peerAddrTbl.count; ++i) {
    // Port 0 will do, as only whether the address converts matters here; set converts it again
    // with the real port.
    if (!tpt::endpointOf(cfg.peerAddrTbl.netAddr[i], 0)) return LCM_REASON_INVALID_PAR_VAL;
  }
  if (cfg.transportType > LMG_TPT_TCP) return LCM_REASON_INVALID_PAR_VAL;
  if (!encodingKnown(cfg.encodingScheme)) return LMG_REASON_ENCODING_UNSUPPORTED;
  if (versionOf(cfg.version) == 0) return LMG_REASON_VERSION_UNSUPPORTED;
  return 0;
}

void PeerTable::set(const MgGcpEntCfg& cfg) {
  // Finds the peer or makes it. Only the fields assigned below change, so a known peer keeps its
  // counters, heardIn and event share.
  Peer& peer = peers_[cfg.peerId];
  // Compared before cfg is overwritten: a connection made under the old transport must not be used
  // under the new one.
  const bool moved = peer.cfg.transportType != cfg.transportType;
  peer.cfg = cfg;
  peer.mid = canonicalOf(cfg.mid);
  peer.addrs.clear();
  // With no port configured, a binary peer gets 2945 and the others 2944, also one of either
  // encoding.
  const U16 port = cfg.port != 0                          ? cfg.port
                   : cfg.encodingScheme == LMG_ENC_BINARY ? kDefaultBinaryPort
                                                          : kDefaultTextPort;
  for (U8 i = 0; i < cfg.peerAddrTbl.count && i < LMG_MAX_NET_ADDRS; ++i) {
    if (auto ep = tpt::endpointOf(cfg.peerAddrTbl.netAddr[i], port)) peer.addrs.push_back(*ep);
  }
  if (moved) peer.conn = tpt::kNoConn;
}

Peer* PeerTable::find(U32 id) {
  auto it = peers_.find(id);
  return it == peers_.end() ? nullptr : &it->second;
}

Peer* PeerTable::bySource(const tpt::Endpoint& from, bool tcp) {
  Peer* hostMatch = nullptr;
  for (auto& [id, peer] : peers_) {
    if (peer.tcp() != tcp) continue;
    for (const tpt::Endpoint& addr : peer.addrs) {
      if (!tpt::sameHost(addr, from)) continue;
      // An exact port wins even over a lower id. With peers 3 and 7 on one host at ports 2944 and
      // 2950, port 2950 gives 7 and port 40000 gives 3.
      if (addr.port() == from.port()) return &peer;
      if (hostMatch == nullptr) hostMatch = &peer;
    }
  }
  return hostMatch;
}

U8 PeerTable::encodingAt(const tpt::Endpoint& from, bool tcp, const U8* data, std::size_t len) {
  U8 configured = LMG_ENC_NONE;
  bool first = true;
  for (const auto& [id, peer] : peers_) {
    if (!atAddress(peer, from, tcp)) continue;
    // first is needed because LMG_ENC_NONE is itself a configured value and cannot mark that no
    // peer was met yet.
    if (!first && peer.cfg.encodingScheme != configured) return encodingShown(data, len);
    configured = peer.cfg.encodingScheme;
    first = false;
  }
  return encodingOf(configured, data, len);
}

Peer* PeerTable::sender(const tpt::Endpoint& from, tpt::ConnId conn, std::string_view mid) {
  const bool tcp = conn != tpt::kNoConn;
  Peer* only = nullptr;
  int there = 0;
  for (auto& [id, peer] : peers_) {
    if (!atAddress(peer, from, tcp)) continue;
    only = &peer;
    ++there;
  }
  if (there == 1 && only->mid.empty()) return only;  // whatever MID it carries
  if (!mid.empty()) {
    for (auto& [id, peer] : peers_) {
      if (atAddress(peer, from, tcp) && namedBy(peer, mid)) return &peer;
    }
    // A MID that did read but names no peer here ends the search; the connection is not asked
    // instead.
    return nullptr;
  }
  // Its MID did not read: its connection's peer, or the one at the very
  // address and port it came from.
  if (tcp) return byConn(conn);
  for (auto& [id, peer] : peers_) {
    // A peer with a configured MID is passed over, since there is no MID to check against it.
    if (peer.tcp() || !peer.mid.empty()) continue;
    for (const tpt::Endpoint& addr : peer.addrs) {
      if (tpt::sameEndpoint(addr, from)) return &peer;
    }
  }
  return nullptr;
}

Peer* PeerTable::byConn(tpt::ConnId conn) {
  // Peers without a connection hold kNoConn too, so without this test the first of them would
  // match.
  if (conn == tpt::kNoConn) return nullptr;
  for (auto& [id, peer] : peers_) {
    if (peer.conn == conn) return &peer;
  }
  return nullptr;
}

Peer* PeerTable::firstOf(SpId sap) {
  for (auto& [id, peer] : peers_) {
    if (peer.cfg.sSAPId == sap) return &peer;
  }
  return nullptr;
}

}  // namespace mgkit::exchange
