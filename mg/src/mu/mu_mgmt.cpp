// Configuration and control requests of the user layer's manager.
#include "mu/mu_layer.h"

#include "mgkit/ss_task.h"

namespace {

constexpr U16 kReasonRefused = 1;  // a refused configuration

// The post toward the manager, as the reverse of one of its requests.
Pst replyTo(const Pst& req) {
  Pst p = SReplyPst(&req);
  p.selector = 0;
  return p;
}

// Confirms go to the manager's post; before any configuration fixed it, to
// the one who asked.
Pst managerPost(const Pst& req) { return muInit.cfgDone ? muInit.lmPst : replyTo(req); }

bool configureSap(const MuSAP_t& cfg) {
  if (!muValidSap(cfg.ssapId)) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "MuMiLmuCfgReq: invalid sap[%d]\n", cfg.ssapId);
    return false;
  }
  MuSapCb_t& sap = muData.sap[static_cast<std::size_t>(cfg.ssapId)];
  zlq::MutexLock hold(sap.lock);
  MuSapState& s = sap.st;
  s = MuSapState{};
  s.suId = cfg.ssapId;
  s.spId = cfg.spId;
  s.configured = TRUE;
  s.bndState = LMU_UNBND;
  s.liPst.selector = cfg.selector;
  s.liPst.prior = cfg.dstPrior;
  s.liPst.route = cfg.dstRoute;
  s.liPst.region = cfg.mem.region;
  s.liPst.pool = cfg.mem.pool;
  s.liPst.dstProcId = cfg.dstProcId;
  s.liPst.dstEnt = cfg.dstEnt;
  s.liPst.dstInst = cfg.dstInst;
  s.liPst.srcProcId = muInit.procId;
  s.liPst.srcEnt = muInit.ent;
  s.liPst.srcInst = muInit.inst;
  sap.open = true;
  return true;
}

// Starts the bind of a configured SAP; its confirm to the manager follows
// the H.248 layer's bind confirm.
bool bindSap(S16 id, const Header& hdr) {
  MuSapCb_t& sap = muData.sap[static_cast<std::size_t>(id)];
  Pst liPst{};
  SpId spId = 0;
  bool configured = false;
  {
    zlq::MutexLock hold(sap.lock);
    MuSapState& s = sap.st;
    configured = s.configured != FALSE;
    if (configured) {
      s.bndState = LMU_WAIT_BNDCFM;
      s.incHdr = hdr;
      liPst = s.liPst;
      spId = s.spId;
    }
  }
  if (!configured) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Bind request on unconfigured SAP\n");
    return false;
  }
  // The lock is not held: a direct-call layer confirms within this call.
  MuLiMgtBndReq(&liPst, id, spId);
  return true;
}

// Forgets a configured SAP; the H.248 layer is told to stop using it.
bool deleteSap(S16 id) {
  MuSapCb_t& sap = muData.sap[static_cast<std::size_t>(id)];
  MuSapState was;
  {
    zlq::MutexLock hold(sap.lock);
    was = sap.st;
    if (was.configured) {
      sap.st = MuSapState{};
      sap.open = false;
    }
  }
  if (!was.configured) return false;
  if (was.bndState == LMU_BND || was.bndState == LMU_WAIT_BNDCFM) MuLiMgtUbndReq(&was.liPst, was.spId, 0);
  return true;
}

enum class Outcome { done, pending, refused };

Outcome sapControl(MuMngmt& cntrl) {
  S16 id = cntrl.hdr.elmId.elmntInst1;
  U8 action = cntrl.t.cntrl.action;
  if (action == ADEL) ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "ADEL request for suId[%d]  ", id);
  if (!muValidSap(id)) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "MuMiLmuCntrlReq: invalid sap[%d]\n", id);
    return Outcome::refused;
  }
  switch (action) {
    case ABND_ENA:
      return bindSap(id, cntrl.hdr) ? Outcome::pending : Outcome::refused;
    case AUBND_DIS:
      ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "AUBND_DIS: NOT IMPLEMENTED");
      return Outcome::refused;
    case ADEL:
      return deleteSap(id) ? Outcome::done : Outcome::refused;
    default:
      ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Invalid Control Action[%d]\n", action);
      return Outcome::refused;
  }
}

Outcome generalControl(const MuMngmt& cntrl) {
  U8 action = cntrl.t.cntrl.action;
  if (action != AENA && action != ADISIMM)
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "MuMiLmuCntrlReq : ACTION NOT IMPLEMENTED");
  return Outcome::refused;
}

}  // namespace

extern "C" {

S16 MuMiLmuCfgReq(Pst* pst, MuMngmt* cfg) {
  if (pst == nullptr || cfg == nullptr) return RFAILED;
  if (!muInit.cfgDone) {
    muInit.lmPst = replyTo(*pst);
    muInit.cfgDone = TRUE;
  }
  U16 refusal = kReasonRefused;
  bool accepted = false;
  switch (cfg->hdr.elmId.elmnt) {
    case STGEN:
      muData.genDone = true;
      accepted = true;
      break;
    case STSSAP:
      // In the order the other layers keep: the general configuration first.
      if (!muData.genDone) {
        ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "MuMiLmuCfgReq: sap[%d] before the general configuration\n",
                cfg->t.sapCfg.ssapId);
        refusal = LCM_REASON_GENCFG_NOT_DONE;
        break;
      }
      accepted = configureSap(cfg->t.sapCfg);
      break;
    default:
      break;
  }
  Pst lm = muInit.lmPst;
  if (accepted) {
    muSendLmCfm(&lm, TCFG, &cfg->hdr, LCM_PRIM_OK, LCM_REASON_NOT_APPL, nullptr);
    return ROK;
  }
  muSendLmCfm(&lm, TCFG, &cfg->hdr, LCM_PRIM_NOK, refusal, nullptr);
  return RFAILED;
}

S16 MuMiLmuCntrlReq(Pst* pst, MuMngmt* cntrl) {
  if (pst == nullptr || cntrl == nullptr) return RFAILED;
  Outcome outcome;
  switch (cntrl->hdr.elmId.elmnt) {
    case STGEN:
      outcome = generalControl(*cntrl);
      break;
    case STSSAP:
      outcome = sapControl(*cntrl);
      break;
    default:
      ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Invalid Control Event Type[%d]\n", pst->event);
      outcome = Outcome::refused;
      break;
  }
  Pst lm = managerPost(*pst);
  switch (outcome) {
    case Outcome::pending:
      return ROK;
    case Outcome::done:
      muSendLmCfm(&lm, TCNTRL, &cntrl->hdr, LCM_PRIM_OK, LCM_REASON_NOT_APPL, nullptr);
      return ROK;
    case Outcome::refused:
      break;
  }
  muSendLmCfm(&lm, TCNTRL, &cntrl->hdr, LCM_PRIM_NOK, LCM_REASON_NOT_APPL, nullptr);
  return RFAILED;
}

}  // extern "C"
