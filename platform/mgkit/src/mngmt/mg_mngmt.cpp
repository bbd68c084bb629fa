// Management of the H.248 layer: configuration of the layer, its SAPs,
// peers and servers (handed on to its wire), control, status and
// statistics, and alarms.
#include "immortal.h"
#include "mgkit/wire_status.h"
#include "mngmt/answer.h"
#include "mgkit/deferral.h"
#include "mngmt/hi_sap.h"
#include "mngmt/mg_state.h"
#include "wire/wire_engine.h"

namespace mgkit {

namespace {

constexpr ToManager<MgMngmt> kCfgCfm{cmPkLmgCfgCfm, SmMiLmgCfgCfm};
constexpr ToManager<MgMngmt> kStsCfm{cmPkLmgStsCfm, SmMiLmgStsCfm};
constexpr ToManager<MgMngmt> kCntrlCfm{cmPkLmgCntrlCfm, SmMiLmgCntrlCfm};
constexpr ToManager<MgMngmt> kStaCfm{cmPkLmgStaCfm, SmMiLmgStaCfm};
constexpr ToManager<MgMngmt> kStaInd{cmPkLmgStaInd, SmMiLmgStaInd};
constexpr TraceToManager<MgMngmt> kTrcInd{cmPkLmgTrcInd, SmMiLmgTrcInd};

// The rest needs mu held.

wire::Wire& theWire() { return wire::Wire::instance(); }

void forget(MgLayer& l) {
  theWire().reset();
  l.genDone = false;
  l.gen = MgGenCfg{};
  l.ssaps.clear();
  l.tsaps.clear();
  l.peers.clear();
  l.servers.clear();
  l.usta = true;
  l.trc = false;
  l.dbg = false;
}

// Opens or closes the servers of a transport SAP; false when one did not open.
bool setServers(MgLayer& l, SuId tSAPId, bool open) {
  bool all = true;
  auto sap = l.tsaps.find(tSAPId);
  for (auto& [id, srv] : l.servers) {
    if (srv.cfg.tSAPId != tSAPId) continue;
    if (open && sap != l.tsaps.end())
      all &= theWire().openServer(srv.cfg, sap->second.cfg.spId) == 0;
    else
      theWire().closeServer(id);
  }
  return all;
}

void unbindTsap(MgLayer& l, MgTsap& sap) {
  if (sap.state == LMG_SAP_BND_ENB) hiUnbindSap(sap.cfg.spId);
  sap.state = LMG_SAP_UBND_DIS;
  setServers(l, sap.cfg.tSAPId, false);
}

CmStatus configureGen(MgLayer& l, const MgGenCfg& gen) {
  if (gen.sm.selector > 1 || gen.maxSSaps == 0 || gen.maxTSaps == 0)
    return cfmNok(LCM_REASON_INVALID_PAR_VAL);
  l.gen = gen;
  l.genDone = true;
  theWire().configure(gen);
  return cfmOk();
}

CmStatus configurePeer(MgLayer& l, const MgGcpEntCfg& peer) {
  if (l.ssaps.count(peer.sSAPId) == 0) return cfmNok(LCM_REASON_INVALID_SAP);
  if (peer.mid.len > LMG_MAX_MID_LEN) return cfmNok(LMG_REASON_INVALID_MID);
  if (peer.name.len > LMG_MAX_NAME_LEN || peer.peerAddrTbl.count > LMG_MAX_NET_ADDRS)
    return cfmNok(LCM_REASON_INVALID_PAR_VAL);
  if (U16 why = wire::PeerTable::refusal(peer); why != 0) return cfmNok(why);
  if (l.peers.count(peer.peerId) == 0 && l.peers.size() >= l.gen.maxPeers)
    return cfmNok(LCM_REASON_EXCEED_CONF_VAL);
  l.peers[peer.peerId].cfg = peer;
  theWire().setPeer(peer);
  return cfmOk();
}

CmStatus configureServer(MgLayer& l, const MgTptSrvCfg& srv) {
  auto sap = l.tsaps.find(srv.tSAPId);
  if (sap == l.tsaps.end()) return cfmNok(LMG_REASON_TSAPCFG_NOT_DONE);
  if (srv.transportType > LMG_TPT_TCP) return cfmNok(LCM_REASON_INVALID_PAR_VAL);
  if (l.servers.count(srv.srvId) == 0 && l.servers.size() >= l.gen.maxServers)
    return cfmNok(LCM_REASON_EXCEED_CONF_VAL);
  l.servers[srv.srvId] = MgServer{srv};
  // On a bound transport SAP it opens at once; kept closed when it cannot.
  if (sap->second.state == LMG_SAP_BND_ENB && theWire().openServer(srv, sap->second.cfg.spId) != 0)
    return cfmNok(LMG_REASON_SRVROPEN_FAILED);
  return cfmOk();
}

CmStatus configure(MgLayer& l, MgMngmt& cfm) {
  const auto& cfg = cfm.t.cfg;
  S16 elmnt = cfm.hdr.elmId.elmnt;
  if (elmnt == STGEN) return configureGen(l, cfg.genCfg);
  if (!l.genDone) return cfmNok(LCM_REASON_GENCFG_NOT_DONE);
  switch (elmnt) {
    case STSSAP:
      if (cfg.sSAP.sSAPId < 0 || cfg.sSAP.sSAPId >= l.gen.maxSSaps) return cfmNok(LCM_REASON_INVALID_SAP);
      if (cfg.sSAP.sel > 1) return cfmNok(LCM_REASON_INVALID_PAR_VAL);
      l.ssaps[cfg.sSAP.sSAPId].cfg = cfg.sSAP;  // a bound SAP stays bound
      return cfmOk();
    case STTSAP:
      if (cfg.tSAP.tSAPId < 0 || cfg.tSAP.tSAPId >= l.gen.maxTSaps) return cfmNok(LCM_REASON_INVALID_SAP);
      if (l.tsaps.count(cfg.tSAP.tSAPId) != 0 && l.tsaps[cfg.tSAP.tSAPId].state == LMG_SAP_BND_ENB)
        return cfmNok(LCM_REASON_INVALID_STATE);  // unbind before moving it
      l.tsaps[cfg.tSAP.tSAPId].cfg = cfg.tSAP;
      return cfmOk();
    case STGCPENT:
      return configurePeer(l, cfg.mgGcpEnt);
    case STSERVER:
      return configureServer(l, cfg.tptSrvr);
    default:
      return cfmNok(LCM_REASON_INVALID_ELMNT);
  }
}

CmStatus controlGen(MgLayer& l, const MgCntrl& c) {
  switch (c.action == ASHUTDOWN ? SAELMNT : c.subAction) {
    case SAELMNT:
      if (c.action != ASHUTDOWN) return cfmNok(LCM_REASON_INVALID_ACTION);
      for (auto& [id, sap] : l.tsaps) unbindTsap(l, sap);
      forget(l);  // the confirm goes back as the request's header asks
      return cfmOk();
    case SAUSTA:
      return switchFlag(l.usta, c.action);
    case SATRC:
      return switchFlag(l.trc, c.action);
    case SADBG:
      return switchFlag(l.dbg, c.action);
    default:
      return cfmNok(LCM_REASON_INVALID_SUBACTION);
  }
}

CmStatus controlTsap(MgLayer& l, SuId id, U8 action) {
  auto it = l.tsaps.find(id);
  if (it == l.tsaps.end()) return cfmNok(LCM_REASON_INVALID_SAP);
  MgTsap& sap = it->second;
  switch (action) {
    case ABND_ENA:
      if (sap.state == LMG_SAP_BND_ENB) return cfmOk();
      if (!hiBindSap(sap.cfg.spId)) return cfmNok(LCM_REASON_PEERCFG_NOT_DONE);
      sap.state = LMG_SAP_BND_ENB;
      setServers(l, id, true);  // a server that does not open is reported by alarm
      return cfmOk();
    case AUBND_DIS:
      unbindTsap(l, sap);
      return cfmOk();
    case ADEL:
      unbindTsap(l, sap);
      l.tsaps.erase(it);
      return cfmOk();
    default:
      return cfmNok(LCM_REASON_INVALID_ACTION);
  }
}

template <typename Map, typename Key>
CmStatus deleteEntry(Map& map, Key key, U8 action, U16 missing) {
  if (action != ADEL) return cfmNok(LCM_REASON_INVALID_ACTION);
  return map.erase(key) == 1 ? cfmOk() : cfmNok(missing);
}

CmStatus deletePeer(MgLayer& l, U32 id, U8 action) {
  CmStatus st = deleteEntry(l.peers, id, action, LCM_REASON_INVALID_PAR_VAL);
  if (st.status == LCM_PRIM_OK) theWire().removePeer(id);
  return st;
}

CmStatus controlServer(MgLayer& l, U16 id, U8 action) {
  auto it = l.servers.find(id);
  if (it == l.servers.end()) return cfmNok(LCM_REASON_INVALID_PAR_VAL);
  if (action == ADEL || action == ADISIMM) {
    theWire().closeServer(id);
    if (action == ADEL) l.servers.erase(it);
    return cfmOk();
  }
  if (action != AENA) return cfmNok(LCM_REASON_INVALID_ACTION);
  auto sap = l.tsaps.find(it->second.cfg.tSAPId);
  if (sap == l.tsaps.end() || sap->second.state != LMG_SAP_BND_ENB) return cfmNok(LMG_REASON_SRVROPEN_FAILED);
  if (theWire().openServer(it->second.cfg, sap->second.cfg.spId) != 0) return cfmNok(LMG_REASON_SRVROPEN_FAILED);
  return cfmOk();
}

CmStatus control(MgLayer& l, MgMngmt& cfm) {
  if (!l.genDone) return cfmNok(LCM_REASON_GENCFG_NOT_DONE);
  const MgCntrl& c = cfm.t.cntrl;
  const S16 inst = cfm.hdr.elmId.elmntInst1;
  switch (cfm.hdr.elmId.elmnt) {
    case STGEN:
      return controlGen(l, c);
    case STTSAP:
      return controlTsap(l, inst, c.action);
    case STSSAP:
      return deleteEntry(l.ssaps, inst, c.action, LCM_REASON_INVALID_SAP);
    case STGCPENT:
      return deletePeer(l, static_cast<U32>(inst), c.action);
    case STSERVER:
      return controlServer(l, static_cast<U16>(inst), c.action);
    default:
      return cfmNok(LCM_REASON_INVALID_ELMNT);
  }
}

}  // namespace

MgLayer& mgLayer() { return immortal<MgLayer>(); }

void mgResetLayer() {
  auto& l = mgLayer();
  {
    std::lock_guard<std::mutex> lock(l.mu);
    forget(l);
  }
  resetAnswers(ENTMG);
}

std::optional<MgSSAPCfg> mgSsapCfg(SpId spId) {
  auto& l = mgLayer();
  std::lock_guard<std::mutex> lock(l.mu);
  auto it = l.ssaps.find(spId);
  if (it == l.ssaps.end()) return std::nullopt;
  return it->second.cfg;
}

bool mgSetSsapState(SpId spId, U8 state) {
  auto& l = mgLayer();
  std::lock_guard<std::mutex> lock(l.mu);
  auto it = l.ssaps.find(spId);
  if (it == l.ssaps.end()) return false;
  it->second.state = state;
  return true;
}

void mgRaiseServerAlarm(const MgTptSrvSta& sta) {
  MgUsta usta{};
  usta.alarm.category = LCM_CATEGORY_PROTOCOL;
  usta.alarm.event = LMG_EVENT_TPTSRV;
  usta.alarm.cause = LMG_CAUSE_TPT_FAILURE;
  usta.alarmInfo.u.srvSta = sta;
  raiseAlarm(ENTMG, managerPostOf(mgLayer(), &MgLayer::usta), &usta, kStaInd);
}

}  // namespace mgkit

using mgkit::MgLayer;

extern "C" {

S16 MgMiLmgCfgReq(Pst* pst, MgMngmt* cfg) {
  mgkit::DeferScope reports;
  return mgkit::layerRequest(ENTMG, mgkit::mgLayer(), pst, cfg, mgkit::kCfgCfm, mgkit::configure);
}

S16 MgMiLmgCntrlReq(Pst* pst, MgMngmt* cntrl) {
  mgkit::DeferScope reports;
  return mgkit::layerRequest(ENTMG, mgkit::mgLayer(), pst, cntrl, mgkit::kCntrlCfm, mgkit::control);
}

S16 MgMiLmgStaReq(Pst* pst, MgMngmt* sta) {
  mgkit::DeferScope reports;
  return mgkit::layerRequest(ENTMG, mgkit::mgLayer(), pst, sta, mgkit::kStaCfm, mgkit::mgFillStatus);
}

S16 MgMiLmgStsReq(Pst* pst, Action action, MgMngmt* sts) {
  mgkit::DeferScope reports;
  return mgkit::layerRequest(
      ENTMG, mgkit::mgLayer(), pst, sts, mgkit::kStsCfm,
      [action](MgLayer& l, MgMngmt& cfm) { return mgkit::mgFillStatistics(l, action, cfm); });
}

#ifdef MGKIT_TEST_HOOKS
S16 mgTstRaiseAlarm(MgUsta* usta) {
  auto post = mgkit::managerPostOf(mgkit::mgLayer(), &MgLayer::usta);
  return mgkit::raiseAlarm(ENTMG, post, usta, mgkit::kStaInd);
}

S16 mgTstRaiseTrace(MgTrc* trc, const Data* bytes, MsgLen len) {
  auto post = mgkit::managerPostOf(mgkit::mgLayer(), &MgLayer::trc);
  return mgkit::raiseTrace(ENTMG, post, trc, bytes, len, mgkit::kTrcInd);
}
#endif  // MGKIT_TEST_HOOKS

}  // extern "C"
