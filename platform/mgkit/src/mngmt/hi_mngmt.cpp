// Management of the stand-in convergence layer: configuration of the
// layer and its SAPs, control, status and statistics from its state and
// its transport's counters, and the alarms of its sockets.
#include <cerrno>
#include <map>
#include <mutex>

#include "immortal.h"
#include "mgkit/lhi.h"
#include "mgkit/wire_status.h"
#include "mngmt/answer.h"
#include "mgkit/deferral.h"
#include "mngmt/hi_sap.h"

namespace mgkit {

namespace {

struct HiSap {
  HiSapCfg cfg{};
  bool bound = false;
};

struct HiLayer {
  std::mutex mu;
  bool genDone = false;        // guarded by mu
  HiGenCfg gen{};              // guarded by mu
  std::map<SpId, HiSap> saps;  // guarded by mu
  bool usta = true;            // guarded by mu: alarms enabled
  bool trc = false;            // guarded by mu: traces enabled
  bool dbg = false;            // guarded by mu: debug prints (none in the stand-in)
  const Pst& lmPst() const { return gen.lmPst; }
};

HiLayer& layer() { return immortal<HiLayer>(); }

void raiseSocketAlarm(SpId sap, U16 event, int err);

// A socket that fails once open is the layer's to report.
class SocketMonitor : public tpt::TransportMonitor {
 public:
  void serverFailed(const tpt::ServerSpec& spec, int err) override {
    raiseSocketAlarm(spec.sap, LHI_EVENT_SRV_FAIL, err);
  }
};

SocketMonitor& socketMonitor() { return immortal<SocketMonitor>(); }

constexpr ToManager<HiMngmt> kCfgCfm{cmPkLhiCfgCfm, SmMiLhiCfgCfm};
constexpr ToManager<HiMngmt> kStsCfm{cmPkLhiStsCfm, SmMiLhiStsCfm};
constexpr ToManager<HiMngmt> kCntrlCfm{cmPkLhiCntrlCfm, SmMiLhiCntrlCfm};
constexpr ToManager<HiMngmt> kStaCfm{cmPkLhiStaCfm, SmMiLhiStaCfm};
constexpr ToManager<HiMngmt> kStaInd{cmPkLhiStaInd, SmMiLhiStaInd};
constexpr TraceToManager<HiMngmt> kTrcInd{cmPkLhiTrcInd, SmMiLhiTrcInd};

// The rest needs mu held.

CmStatus configure(HiLayer& l, HiMngmt& cfm) {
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

CmStatus control(HiLayer& l, HiMngmt& cfm) {
  if (!l.genDone) return cfmNok(LCM_REASON_GENCFG_NOT_DONE);
  const HiCntrl& c = cfm.t.cntrl;
  switch (cfm.hdr.elmId.elmnt) {
    case STGEN:
      if (c.action == ASHUTDOWN) {
        hiTransport().closeAll();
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

CmStatus status(HiLayer& l, HiMngmt& cfm) {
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

CmStatus statistics(HiLayer& l, Action action, HiMngmt& cfm) {
  if (!l.genDone) return cfmNok(LCM_REASON_GENCFG_NOT_DONE);
  if (cfm.hdr.elmId.elmnt != STTSAP) return cfmNok(LCM_REASON_INVALID_ELMNT);
  auto it = l.saps.find(cfm.hdr.elmId.elmntInst1);
  if (it == l.saps.end()) return cfmNok(LCM_REASON_INVALID_SAP);
  if (action != ZEROSTS && action != NOZEROSTS) return cfmNok(LCM_REASON_INVALID_ACTION);
  cfm.t.sts = hiTransport().counters(it->first, action == ZEROSTS);
  cfm.t.sts.dt = nowDateTime();
  return cfmOk();
}

}  // namespace

bool hiBindSap(SpId spId) {
  auto& l = layer();
  std::lock_guard<std::mutex> lock(l.mu);
  auto it = l.saps.find(spId);
  if (it == l.saps.end()) return false;
  it->second.bound = true;
  return true;
}

void hiUnbindSap(SpId spId) {
  auto& l = layer();
  std::lock_guard<std::mutex> lock(l.mu);
  auto it = l.saps.find(spId);
  if (it != l.saps.end()) it->second.bound = false;
}

namespace {
struct HiSockets : tpt::Transport {
  HiSockets() : Transport(&socketMonitor()) {}
};
}  // namespace

// Its thread may still deliver while the process exits.
tpt::Transport& hiTransport() { return immortal<HiSockets>(); }

U16 hiSocketCause(int err) {
  switch (err) {
    case EADDRINUSE:
      return LHI_CAUSE_ADDR_IN_USE;
    case EACCES:
    case EPERM:
      return LHI_CAUSE_NO_PERMISSION;
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT:
      return LHI_CAUSE_ADDR_NOT_AVAIL;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
      return LHI_CAUSE_NO_RESOURCES;
    default:
      return LHI_CAUSE_SOCK_ERR;
  }
}

int hiOpenServer(const tpt::ServerSpec& spec, tpt::TransportUser* user, tpt::Endpoint* bound) {
  int err = hiTransport().open(spec, user, bound);
  if (err != 0) raiseSocketAlarm(spec.sap, LHI_EVENT_SRV_OPEN_FAIL, err);
  return err;
}

void hiResetLayer() {
  hiTransport().stop();
  auto& l = layer();
  {
    std::lock_guard<std::mutex> lock(l.mu);
    l.genDone = false;
    l.gen = HiGenCfg{};
    l.saps.clear();
    l.usta = true;
    l.trc = false;
    l.dbg = false;
  }
  resetAnswers(ENTHI);
}

namespace {

void raiseSocketAlarm(SpId sap, U16 event, int err) {
  HiUsta usta{};
  usta.alarm.category = LCM_CATEGORY_RESOURCE;
  usta.alarm.event = event;
  usta.alarm.cause = hiSocketCause(err);
  usta.spId = sap;
  defer([usta]() mutable {
    auto post = managerPostOf(layer(), &HiLayer::usta);
    raiseAlarm(ENTHI, post, &usta, kStaInd);
  });
}

}  // namespace

}  // namespace mgkit

using mgkit::HiLayer;

extern "C" {

S16 HiMiLhiCfgReq(Pst* pst, HiMngmt* cfg) {
  mgkit::DeferScope reports;
  return mgkit::layerRequest(ENTHI, mgkit::layer(), pst, cfg, mgkit::kCfgCfm, mgkit::configure);
}

S16 HiMiLhiCntrlReq(Pst* pst, HiMngmt* cntrl) {
  mgkit::DeferScope reports;
  return mgkit::layerRequest(ENTHI, mgkit::layer(), pst, cntrl, mgkit::kCntrlCfm, mgkit::control);
}

S16 HiMiLhiStaReq(Pst* pst, HiMngmt* sta) {
  return mgkit::layerRequest(ENTHI, mgkit::layer(), pst, sta, mgkit::kStaCfm, mgkit::status);
}

S16 HiMiLhiStsReq(Pst* pst, Action action, HiMngmt* sts) {
  return mgkit::layerRequest(
      ENTHI, mgkit::layer(), pst, sts, mgkit::kStsCfm,
      [action](HiLayer& l, HiMngmt& cfm) { return mgkit::statistics(l, action, cfm); });
}

#ifdef MGKIT_TEST_HOOKS
S16 hiTstRaiseAlarm(HiUsta* usta) {
  auto post = mgkit::managerPostOf(mgkit::layer(), &HiLayer::usta);
  return mgkit::raiseAlarm(ENTHI, post, usta, mgkit::kStaInd);
}

S16 hiTstRaiseTrace(HiTrc* trc, const Data* bytes, MsgLen len) {
  auto post = mgkit::managerPostOf(mgkit::layer(), &HiLayer::trc);
  return mgkit::raiseTrace(ENTHI, post, trc, bytes, len, mgkit::kTrcInd);
}
#endif  // MGKIT_TEST_HOOKS

}  // extern "C"
