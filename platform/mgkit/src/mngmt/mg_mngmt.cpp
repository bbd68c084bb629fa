// Management of the H.248 layer: configuration of the layer, its SAPs,
// peers and servers (checked here, handed on to its exchange), control,
// status and statistics.
#include "mngmt/mg_mngmt.h"

#include "mngmt/mg_report.h"

namespace mgkit {

namespace {

// Each runs with the state's mu held, and checks it first: the requests'
// table reaches them through pointers, which the analysis does not follow.

// Opens or closes the servers of a transport SAP; false when one did not open.
bool setServers(MgLayer& layer, SuId tSAPId, bool open) {
  MgState& l = layer.state();
  l.mu.AssertHeld();
  bool all = true;
  auto sap = l.tsaps.find(tSAPId);
  // A failed open does not end the loop: if the second of three servers fails, the third is still
  // tried and the result is false.
  for (auto& [id, srv] : l.servers) {
    if (srv.cfg.tSAPId != tSAPId) continue;
    if (open && sap != l.tsaps.end())
      all &= layer.exchange().openServer(srv.cfg, sap->second.cfg.spId) == 0;
    else
      layer.exchange().closeServer(id);
  }
  return all;
}

// Takes a transport SAP to unbound from either state. The lower SAP is released only if it was
// bound, but the servers are closed in both cases. The entry stays in the map, so a caller may
// loop over the map or erase the entry afterwards.
void unbindTsap(MgLayer& layer, MgTsap& sap) {
  layer.state().mu.AssertHeld();
  if (sap.state == LMG_SAP_BND_ENB) layer.lower().unbindSap(sap.cfg.spId);
  sap.state = LMG_SAP_UBND_DIS;
  setServers(layer, sap.cfg.tSAPId, false);
}

// Checks before it writes, so a refused request leaves the old configuration in place. A maximum
// of 0 is refused because no SAP id could then pass the range checks in configure.
CmStatus configureGen(MgLayer& layer, const MgGenCfg& gen) {
  MgState& l = layer.state();
  l.mu.AssertHeld();
  if (gen.sm.selector > 1 || gen.maxSSaps == 0 || gen.maxTSaps == 0)
    return cfmNok(LCM_REASON_INVALID_PAR_VAL);
  l.gen = gen;
  l.genDone = true;
  layer.exchange().configure(gen);
  layer.thread().serveWhenIdle();
  return cfmOk();
}

CmStatus configurePeer(MgLayer& layer, const MgGcpEntCfg& peer) {
  MgState& l = layer.state();
  l.mu.AssertHeld();
  // All checks come before the first write, so a refused peer changes neither the map nor the
  // exchange. The upper SAP has to be configured before its peers.
  if (l.ssaps.count(peer.sSAPId) == 0) return cfmNok(LCM_REASON_INVALID_SAP);
  if (peer.mid.len > LMG_MAX_MID_LEN) return cfmNok(LMG_REASON_INVALID_MID);
  if (peer.name.len > LMG_MAX_NAME_LEN || peer.peerAddrTbl.count > LMG_MAX_NET_ADDRS)
    return cfmNok(LCM_REASON_INVALID_PAR_VAL);
  // 0 means no objection; any other value goes back as the confirm's reason.
  if (U16 why = exchange::PeerTable::refusal(peer); why != 0) return cfmNok(why);
  // A known id replaces its entry and so passes at the limit: with maxPeers 2 and peers 1 and 2
  // present, peer 2 is taken again and peer 3 is refused.
  if (l.peers.count(peer.peerId) == 0 && l.peers.size() >= l.gen.maxPeers)
    return cfmNok(LCM_REASON_EXCEED_CONF_VAL);
  l.peers[peer.peerId].cfg = peer;
  layer.exchange().setPeer(peer);
  return cfmOk();
}

CmStatus configureServer(MgLayer& layer, const MgTptSrvCfg& srv) {
  MgState& l = layer.state();
  l.mu.AssertHeld();
  auto sap = l.tsaps.find(srv.tSAPId);
  if (sap == l.tsaps.end()) return cfmNok(LMG_REASON_TSAPCFG_NOT_DONE);
  if (srv.transportType > LMG_TPT_TCP) return cfmNok(LCM_REASON_INVALID_PAR_VAL);
  if (l.servers.count(srv.srvId) == 0 && l.servers.size() >= l.gen.maxServers)
    return cfmNok(LCM_REASON_EXCEED_CONF_VAL);
  // Stored before the open is tried, so the entry outlives a failed open and AENA can try again
  // later. On an unbound SAP the server is only recorded; controlTsap opens it when it binds the
  // SAP.
  l.servers[srv.srvId] = MgServer{srv};
  // On a bound transport SAP it opens at once; kept closed when it cannot.
  if (sap->second.state == LMG_SAP_BND_ENB && layer.exchange().openServer(srv, sap->second.cfg.spId) != 0)
    return cfmNok(LMG_REASON_SRVROPEN_FAILED);
  return cfmOk();
}

CmStatus configure(MgLayer& layer, MgMngmt& cfm, Action) {
  MgState& l = layer.state();
  l.mu.AssertHeld();
  const auto& cfg = cfm.t.cfg;
  S16 elmnt = cfm.hdr.elmId.elmnt;
  if (elmnt == STGEN) return configureGen(layer, cfg.genCfg);
  if (!l.genDone) return cfmNok(LCM_REASON_GENCFG_NOT_DONE);
  switch (elmnt) {
    case STSSAP:
      // Ids run from 0 to the maximum less one: with maxSSaps 4, ids 0 to 3 pass.
      if (cfg.sSAP.sSAPId < 0 || cfg.sSAP.sSAPId >= l.gen.maxSSaps) return cfmNok(LCM_REASON_INVALID_SAP);
      if (cfg.sSAP.sel > 1) return cfmNok(LCM_REASON_INVALID_PAR_VAL);
      l.ssaps[cfg.sSAP.sSAPId].cfg = cfg.sSAP;  // a bound SAP stays bound
      return cfmOk();
    case STTSAP:
      if (cfg.tSAP.tSAPId < 0 || cfg.tSAP.tSAPId >= l.gen.maxTSaps) return cfmNok(LCM_REASON_INVALID_SAP);
      // The count comes first because operator[] would add an entry for an unknown id. unbindTsap
      // releases whatever cfg.spId says, so changing it on a bound SAP would leave the old lower
      // SAP bound.
      if (l.tsaps.count(cfg.tSAP.tSAPId) != 0 && l.tsaps[cfg.tSAP.tSAPId].state == LMG_SAP_BND_ENB)
        return cfmNok(LCM_REASON_INVALID_STATE);  // unbind before moving it
      l.tsaps[cfg.tSAP.tSAPId].cfg = cfg.tSAP;
      return cfmOk();
    case STGCPENT:
      return configurePeer(layer, cfg.mgGcpEnt);
    case STSERVER:
      return configureServer(layer, cfg.tptSrvr);
    default:
      return cfmNok(LCM_REASON_INVALID_ELMNT);
  }
}

CmStatus controlGen(MgLayer& layer, const MgCntrl& c) {
  MgState& l = layer.state();
  l.mu.AssertHeld();
  // A shutdown counts as SAELMNT whatever subaction it carries; SAELMNT with another action is
  // refused below.
  switch (c.action == ASHUTDOWN ? SAELMNT : c.subAction) {
    case SAELMNT:
      if (c.action != ASHUTDOWN) return cfmNok(LCM_REASON_INVALID_ACTION);
      // Comes before forget, as unbinding needs the SAP entries and closing needs the server
      // entries.
      for (auto& [id, sap] : l.tsaps) unbindTsap(layer, sap);
      layer.forget();  // the confirm goes back as the request's header asks
      return cfmOk();
    case SAUSTA:
      return switchFlag(l.usta, c.action);
    case SATRC: {
      const CmStatus st = switchFlag(l.trc, c.action);
      layer.exchange().trace(l.trc);
      return st;
    }
    case SADBG:
      return switchFlag(l.dbg, c.action);
    default:
      return cfmNok(LCM_REASON_INVALID_SUBACTION);
  }
}

CmStatus controlTsap(MgLayer& layer, SuId id, U8 action) {
  MgState& l = layer.state();
  l.mu.AssertHeld();
  auto it = l.tsaps.find(id);
  if (it == l.tsaps.end()) return cfmNok(LCM_REASON_INVALID_SAP);
  MgTsap& sap = it->second;
  switch (action) {
    case ABND_ENA:
      // Confirmed without touching the servers, so one closed by ADISIMM stays closed.
      if (sap.state == LMG_SAP_BND_ENB) return cfmOk();
      if (!layer.lower().bindSap(sap.cfg.spId)) return cfmNok(LCM_REASON_PEERCFG_NOT_DONE);
      // Set before the servers open: unbindTsap releases the lower SAP only when it finds this
      // state, and the rollback below depends on that.
      sap.state = LMG_SAP_BND_ENB;
      if (!setServers(layer, id, true)) {
        // Refused whole, so that a second bind opens them all; the alarms say why.
        unbindTsap(layer, sap);
        return cfmNok(LMG_REASON_SRVROPEN_FAILED);
      }
      return cfmOk();
    case AUBND_DIS:
      unbindTsap(layer, sap);
      return cfmOk();
    case ADEL:
      // Unbinding works on the entry, so the erase comes last. The SAP's servers stay configured
      // but closed, and AENA refuses them until the SAP is configured and bound again.
      unbindTsap(layer, sap);
      l.tsaps.erase(it);
      return cfmOk();
    default:
      return cfmNok(LCM_REASON_INVALID_ACTION);
  }
}

// Deletion is the one action these elements take. erase returns how many entries it removed, so an
// unknown key gives 0 and the caller's own reason, missing.
template <typename Map, typename Key>
CmStatus deleteEntry(Map& map, Key key, U8 action, U16 missing) {
  if (action != ADEL) return cfmNok(LCM_REASON_INVALID_ACTION);
  return map.erase(key) == 1 ? cfmOk() : cfmNok(missing);
}

CmStatus deletePeer(MgLayer& layer, U32 id, U8 action) {
  MgState& l = layer.state();
  l.mu.AssertHeld();
  CmStatus st = deleteEntry(l.peers, id, action, LCM_REASON_INVALID_PAR_VAL);
  // Only a peer that was really erased is removed from the exchange; a wrong action or an unknown
  // id leaves it alone.
  if (st.status == LCM_PRIM_OK) layer.exchange().removePeer(id);
  return st;
}

CmStatus controlServer(MgLayer& layer, U16 id, U8 action) {
  MgState& l = layer.state();
  l.mu.AssertHeld();
  auto it = l.servers.find(id);
  if (it == l.servers.end()) return cfmNok(LCM_REASON_INVALID_PAR_VAL);
  // Both actions close the server, but ADISIMM keeps its configuration, from which AENA can open
  // it again.
  if (action == ADEL || action == ADISIMM) {
    layer.exchange().closeServer(id);
    if (action == ADEL) l.servers.erase(it);
    return cfmOk();
  }
  if (action != AENA) return cfmNok(LCM_REASON_INVALID_ACTION);
  auto sap = l.tsaps.find(it->second.cfg.tSAPId);
  if (sap == l.tsaps.end() || sap->second.state != LMG_SAP_BND_ENB) return cfmNok(LMG_REASON_SRVROPEN_FAILED);
  if (layer.exchange().openServer(it->second.cfg, sap->second.cfg.spId) != 0) return cfmNok(LMG_REASON_SRVROPEN_FAILED);
  return cfmOk();
}

CmStatus control(MgLayer& layer, MgMngmt& cfm, Action) {
  MgState& l = layer.state();
  l.mu.AssertHeld();
  if (!l.genDone) return cfmNok(LCM_REASON_GENCFG_NOT_DONE);
  const MgCntrl& c = cfm.t.cntrl;
  const S16 inst = cfm.hdr.elmId.elmntInst1;
  switch (cfm.hdr.elmId.elmnt) {
    case STGEN:
      return controlGen(layer, c);
    case STTSAP:
      return controlTsap(layer, inst, c.action);
    case STSSAP:
      return deleteEntry(l.ssaps, inst, c.action, LCM_REASON_INVALID_SAP);
    case STGCPENT:
      return deletePeer(layer, static_cast<U32>(inst), c.action);
    case STSERVER:
      // The header's instance is signed and server ids are not: id 40000 arrives as -25536, and
      // the cast turns it back into 40000.
      return controlServer(layer, static_cast<U16>(inst), c.action);
    default:
      return cfmNok(LCM_REASON_INVALID_ELMNT);
  }
}

}  // namespace

// The handlers share one signature so that they fit the same table type, which is why configure
// and control take an Action they do not use.
const MgRequest kMgConfigure{ENTMG, configure, {cmPkLmgCfgCfm, SmMiLmgCfgCfm}};
const MgRequest kMgControl{ENTMG, control, {cmPkLmgCntrlCfm, SmMiLmgCntrlCfm}};
const MgRequest kMgStatus{ENTMG, mgFillStatus, {cmPkLmgStaCfm, SmMiLmgStaCfm}};
const MgRequest kMgStatistics{ENTMG, mgFillStatistics, {cmPkLmgStsCfm, SmMiLmgStsCfm}};

}  // namespace mgkit
