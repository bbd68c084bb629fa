// Management of the stand-in convergence layer: configuration of the
// layer and its SAPs, control, status and statistics from its state and
// its transport's counters.
#include "mngmt/hi_mngmt.h"

namespace mgkit {

namespace {

// Each runs with the state's mu held, and checks it first: the requests'
// table reaches them through pointers, which the analysis does not follow.

CmStatus configure(HiLayer& layer, HiMngmt& cfm, Action) {
  HiState& l = layer.state();
  l.mu.AssertHeld();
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

CmStatus control(HiLayer& layer, HiMngmt& cfm, Action) {
  HiState& l = layer.state();
  l.mu.AssertHeld();
  if (!l.genDone) return cfmNok(LCM_REASON_GENCFG_NOT_DONE);
  const HiCntrl& c = cfm.t.cntrl;
  switch (cfm.hdr.elmId.elmnt) {
    case STGEN:
      if (c.action == ASHUTDOWN) {
        layer.transport().shutDown();  // the H.248 layer sees its servers go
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

CmStatus status(HiLayer& layer, HiMngmt& cfm, Action) {
  HiState& l = layer.state();
  l.mu.AssertHeld();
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

CmStatus statistics(HiLayer& layer, HiMngmt& cfm, Action action) {
  HiState& l = layer.state();
  l.mu.AssertHeld();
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

const HiRequest kHiConfigure{ENTHI, configure, {cmPkLhiCfgCfm, SmMiLhiCfgCfm}};
const HiRequest kHiControl{ENTHI, control, {cmPkLhiCntrlCfm, SmMiLhiCntrlCfm}};
const HiRequest kHiStatus{ENTHI, status, {cmPkLhiStaCfm, SmMiLhiStaCfm}};
const HiRequest kHiStatistics{ENTHI, statistics, {cmPkLhiStsCfm, SmMiLhiStsCfm}};

}  // namespace mgkit
