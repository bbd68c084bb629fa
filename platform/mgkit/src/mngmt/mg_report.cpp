// Status and statistics records of the H.248 layer, filled from its
// configuration and its exchange's figures.
#include <algorithm>
#include <cstring>

#include "mngmt/mg_report.h"

#include "h248/mg_core.h"
#include "mngmt/answer.h"

namespace mgkit {

namespace {

MgPeerInfo peerInfo(const MgGcpEntCfg& cfg) {
  MgPeerInfo info{};
  info.id = {PRSNT_NODEF, cfg.peerId};
  info.mid = cfg.mid;
  return info;
}

// Builds the record by going through all peers, as a peer names its SAP but the SAP keeps no list
// of its peers.
MgSSAPSta ssapSta(const MgState& l, SpId sapId, const MgSsap& sap) REQUIRES(l.mu) {
  MgSSAPSta sta{};
  sta.sapId = sapId;
  sta.state = sap.state;
  for (const auto& [id, peer] : l.peers) {
    if (peer.cfg.sSAPId != sapId) continue;
    // The count runs on past the end of the table while the writes stop there; the min below cuts
    // it back, so the reader never finds a count larger than the table.
    if (sta.numAssocPeer < LMG_MAX_ASSOC_PEERS) sta.peerInfo[sta.numAssocPeer] = peerInfo(peer.cfg);
    ++sta.numAssocPeer;
  }
  sta.numAssocPeer = std::min<U16>(sta.numAssocPeer, LMG_MAX_ASSOC_PEERS);
  // Servers hang on transport SAPs, not on upper ones, so this is the number for the whole layer.
  sta.numServers = static_cast<U16>(l.servers.size());
  return sta;
}

MgPeerSta peerSta(exchange::Exchange& exchange, const MgGcpEntCfg& cfg) {
  MgPeerSta sta{};
  sta.peerId = {PRSNT_NODEF, cfg.peerId};
  sta.name = cfg.name;
  sta.peerAddrTbl = cfg.peerAddrTbl;
  // The exchange writes into the half-filled record. The fields set after this call hold the
  // configured values whatever it wrote there; the name and addresses set before it are open to
  // change.
  exchange.peerStatus(cfg.peerId, &sta);
  sta.protocol = cfg.protocol;
  sta.transportType = cfg.transportType;
  sta.encodingScheme = cfg.encodingScheme;
  sta.version = cfg.version;
  return sta;
}

// Unlike operator[], adds no entry for an unknown key. The pointer leads into the map and holds
// until that entry is erased, so use it only while mu is held.
template <typename Map, typename Key>
auto* find(Map& map, Key key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

CmStatus mgFillStatus(MgLayer& layer, MgMngmt& cfm, Action) {
  MgState& l = layer.state();
  l.mu.AssertHeld();
  if (!l.genDone) return cfmNok(LCM_REASON_GENCFG_NOT_DONE);
  const S16 inst = cfm.hdr.elmId.elmntInst1;
  MgSsta& ssta = cfm.t.ssta;
  // Fields that a case does not set go out as zero, and the server count of a transport SAP starts
  // from this zero. The instance comes from the header, which the clearing does not touch.
  std::memset(&ssta, 0, sizeof ssta);
  ssta.dt = nowDateTime();
  switch (cfm.hdr.elmId.elmnt) {
    case STGEN:
      ssta.s.genSta = {static_cast<U16>(l.ssaps.size()), static_cast<U16>(l.tsaps.size()),
                       static_cast<U16>(l.peers.size()), static_cast<U16>(l.servers.size())};
      return cfmOk();
    case STSSAP:
      if (auto* sap = find(l.ssaps, inst)) {
        ssta.s.mgSSAPSta = ssapSta(l, inst, *sap);
        return cfmOk();
      }
      return cfmNok(LCM_REASON_INVALID_SAP);
    case STTSAP:
      if (auto* sap = find(l.tsaps, inst)) {
        ssta.s.mgTSAPSta.tSAPId = inst;
        ssta.s.mgTSAPSta.state = sap->state;
        // Counts the servers configured on the SAP, whether open or closed.
        for (const auto& [id, srv] : l.servers) ssta.s.mgTSAPSta.numServers += srv.cfg.tSAPId == inst ? 1 : 0;
        return cfmOk();
      }
      return cfmNok(LCM_REASON_INVALID_SAP);
    case STGCPENT:
      if (auto* peer = find(l.peers, static_cast<U32>(inst))) {
        ssta.s.mgPeerSta = peerSta(layer.exchange(), peer->cfg);
        return cfmOk();
      }
      return cfmNok(LCM_REASON_INVALID_PAR_VAL);
    case STSERVER:
      if (auto* srv = find(l.servers, static_cast<U16>(inst))) {
        // Without a status from the exchange, a configured server is reported as closed, with its
        // configured address.
        auto sta = layer.exchange().serverStatus(srv->cfg.srvId);
        ssta.s.mgTptSrvSta = sta ? *sta : MgTptSrvSta{LMG_SRV_CLOSED, srv->cfg.tptAddr};
        return cfmOk();
      }
      return cfmNok(LCM_REASON_INVALID_PAR_VAL);
    default:
      return cfmNok(LCM_REASON_INVALID_ELMNT);
  }
}

CmStatus mgFillStatistics(MgLayer& layer, MgMngmt& cfm, Action action) {
  MgState& l = layer.state();
  l.mu.AssertHeld();
  if (!l.genDone) return cfmNok(LCM_REASON_GENCFG_NOT_DONE);
  // Checked before any figures are read, so an unknown action cannot reset a counter.
  if (action != ZEROSTS && action != NOZEROSTS) return cfmNok(LCM_REASON_INVALID_ACTION);
  const S16 inst = cfm.hdr.elmId.elmntInst1;
  MgSts& sts = cfm.t.sts;
  std::memset(&sts, 0, sizeof sts);
  sts.dt = nowDateTime();
  switch (cfm.hdr.elmId.elmnt) {
    case STGEN:
      sts.s.genSts = layer.exchange().totals(action == ZEROSTS);
      return cfmOk();
    case STTSAP:
      if (auto* sap = find(l.tsaps, inst)) {
        // The figures are copied into the confirm before the reset, so the manager still gets the
        // values that ZEROSTS clears.
        sts.s.tsapSts = {inst, sap->dns};
        if (action == ZEROSTS) sap->dns = MgDnsSts{};
        return cfmOk();
      }
      return cfmNok(LCM_REASON_INVALID_SAP);
    case STGCPENT:
      if (auto* peer = find(l.peers, static_cast<U32>(inst))) {
        sts.s.peerSts = layer.exchange().peerCounters(peer->cfg.peerId, action == ZEROSTS);
        // The peer's identity is filled in after the counters, because their assignment replaces
        // the whole record.
        sts.s.peerSts.peerId = peerInfo(peer->cfg);
        sts.s.peerSts.sapId = peer->cfg.sSAPId;
        return cfmOk();
      }
      return cfmNok(LCM_REASON_INVALID_PAR_VAL);
    default:
      return cfmNok(LCM_REASON_INVALID_ELMNT);
  }
}

}  // namespace mgkit
