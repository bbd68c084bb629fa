// Management of the stand-in convergence layer: configuration of the
// layer and its SAPs, control, status and statistics from its state and
// its transport's counters.
#include "hi_core.h"
#include "mgkit/deferral.h"
#include "mngmt/answer.h"

namespace mgkit {

namespace {

constexpr ToManager<HiMngmt> kCfgCfm{cmPkLhiCfgCfm, SmMiLhiCfgCfm};
constexpr ToManager<HiMngmt> kStsCfm{cmPkLhiStsCfm, SmMiLhiStsCfm};
constexpr ToManager<HiMngmt> kCntrlCfm{cmPkLhiCntrlCfm, SmMiLhiCntrlCfm};
constexpr ToManager<HiMngmt> kStaCfm{cmPkLhiStaCfm, SmMiLhiStaCfm};
constexpr TraceToManager<HiMngmt> kTrcInd{cmPkLhiTrcInd, SmMiLhiTrcInd};

// The rest needs mu held.

CmStatus configure(HiState& l, HiMngmt& cfm) {
  switch (cfm.hdr.elmId.elmnt) {
    case STGEN: {
      const HiGenCfg& gen = cfm.t.cfg.hiGen;
      if (gen.numSaps == 0 || gen.lmPst.selector > 1) return cfmNok(LCM_REASON_INVALID_PAR_VAL);
      if (l.genDone && gen.numSaps < l.saps.size()) return cfmNok(LCM_REASON_RECONFIG_FAIL);
      l.gen = gen;
      l.genDone = true;
      return cfmOk();
    }
    case STTSAP: {
      if (!l.genDone) return cfmNok(LCM_REASON_GENCFG_NOT_DONE);
      const HiSapCfg& sap = cfm.t.cfg.hiSap;
      if (sap.spId < 0 || sap.spId >= l.gen.numSaps) return cfmNok(LCM_REASON_INVALID_SAP);
      l.saps[sap.spId].cfg = sap;  // a bound SAP keeps its binding
      return cfmOk();
    }
    default:
      return cfmNok(LCM_REASON_INVALID_ELMNT);
  }
}

CmStatus control(HiLayer& layer, HiMngmt& cfm) {
  HiState& l = layer.state();
  if (!l.genDone) return cfmNok(LCM_REASON_GENCFG_NOT_DONE);
  const HiCntrl& c = cfm.t.cntrl;
  switch (cfm.hdr.elmId.elmnt) {
    case STGEN:
      if (c.action == ASHUTDOWN) {
        layer.transport().closeAll();
        l.saps.clear();
        l.genDone = false;  // the confirm goes back as the request's header asks
        return cfmOk();
      }
      if (c.subAction == SAUSTA) return switchFlag(l.usta, c.action);
      if (c.subAction == SATRC) return switchFlag(l.trc, c.action);
      if (c.subAction == SADBG) return switchFlag(l.dbg, c.action);
      return cfmNok(LCM_REASON_INVALID_SUBACTION);
    case STTSAP: {
      auto it = l.saps.find(cfm.hdr.elmId.elmntInst1);
      if (it == l.saps.end()) return cfmNok(LCM_REASON_INVALID_SAP);
      if (c.action != ADEL) return cfmNok(LCM_REASON_INVALID_ACTION);
      l.saps.erase(it);
      return cfmOk();
    }
    default:
      return cfmNok(LCM_REASON_INVALID_ELMNT);
  }
}

CmStatus status(HiState& l, HiMngmt& cfm) {
  if (!l.genDone) return cfmNok(LCM_REASON_GENCFG_NOT_DONE);
  if (cfm.hdr.elmId.elmnt != STTSAP) return cfmNok(LCM_REASON_INVALID_ELMNT);
  SpId spId = cfm.hdr.elmId.elmntInst1;
  auto it = l.saps.find(spId);
  if (it == l.saps.end()) return cfmNok(LCM_REASON_INVALID_SAP);
  cfm.t.ssta = HiSsta{};
  cfm.t.ssta.dt = nowDateTime();
  cfm.t.ssta.sapSta.spId = spId;
  cfm.t.ssta.sapSta.state = it->second.bound ? HI_ST_BND : HI_ST_UBND;
  return cfmOk();
}

CmStatus statistics(HiLayer& layer, Action action, HiMngmt& cfm) {
  HiState& l = layer.state();
  if (!l.genDone) return cfmNok(LCM_REASON_GENCFG_NOT_DONE);
  if (cfm.hdr.elmId.elmnt != STTSAP) return cfmNok(LCM_REASON_INVALID_ELMNT);
  auto it = l.saps.find(cfm.hdr.elmId.elmntInst1);
  if (it == l.saps.end()) return cfmNok(LCM_REASON_INVALID_SAP);
  if (action != ZEROSTS && action != NOZEROSTS) return cfmNok(LCM_REASON_INVALID_ACTION);
  cfm.t.sts = layer.transport().counters(it->first, action == ZEROSTS);
  cfm.t.sts.dt = nowDateTime();
  return cfmOk();
}

}  // namespace

}  // namespace mgkit

using mgkit::HiLayer;
using mgkit::HiState;
using mgkit::hiLayer;

extern "C" {

S16 HiMiLhiCfgReq(Pst* pst, HiMngmt* cfg) {
  mgkit::DeferScope reports;
  return mgkit::layerRequest(ENTHI, hiLayer().state(), pst, cfg, mgkit::kCfgCfm, mgkit::configure);
}

S16 HiMiLhiCntrlReq(Pst* pst, HiMngmt* cntrl) {
  mgkit::DeferScope reports;
  HiLayer& layer = hiLayer();
  return mgkit::layerRequest(ENTHI, layer.state(), pst, cntrl, mgkit::kCntrlCfm,
                             [&layer](HiState&, HiMngmt& cfm) { return mgkit::control(layer, cfm); });
}

S16 HiMiLhiStaReq(Pst* pst, HiMngmt* sta) {
  return mgkit::layerRequest(ENTHI, hiLayer().state(), pst, sta, mgkit::kStaCfm, mgkit::status);
}

S16 HiMiLhiStsReq(Pst* pst, Action action, HiMngmt* sts) {
  HiLayer& layer = hiLayer();
  return mgkit::layerRequest(
      ENTHI, layer.state(), pst, sts, mgkit::kStsCfm,
      [&layer, action](HiState&, HiMngmt& cfm) { return mgkit::statistics(layer, action, cfm); });
}

#ifdef MGKIT_TEST_HOOKS
S16 hiTstRaiseAlarm(HiUsta* usta) { return usta != nullptr ? hiLayer().alarm(*usta) : RFAILED; }

S16 hiTstRaiseTrace(HiTrc* trc, const Data* bytes, MsgLen len) {
  auto post = mgkit::managerPostOf(hiLayer().state(), &HiState::trc);
  return mgkit::raiseTrace(ENTHI, post, trc, bytes, len, mgkit::kTrcInd);
}
#endif  // MGKIT_TEST_HOOKS

}  // extern "C"
