// H.248 layer task: management from the stack manager and its users'
// primitives, handed to the layer's entry points.
#include "mgkit/mg_layer.h"

#include "h248/mg_core.h"
#include "h248/mg_ui_dispatch.h"
#include "mgkit/lmg.h"
#include "system/release_unread.h"

namespace {

S16 managementMessage(Pst* pst, Buffer* mBuf) {
  switch (pst->event) {
    case EVTLMGCFGREQ:
      return cmUnpkLmgCfgReq(MgMiLmgCfgReq, pst, mBuf);
    case EVTLMGSTSREQ:
      return cmUnpkLmgStsReq(MgMiLmgStsReq, pst, mBuf);
    case EVTLMGCNTRLREQ:
      return cmUnpkLmgCntrlReq(MgMiLmgCntrlReq, pst, mBuf);
    case EVTLMGSTAREQ:
      return cmUnpkLmgStaReq(MgMiLmgStaReq, pst, mBuf);
    default:
      return SPutMsg(mBuf);
  }
}

}  // namespace

extern "C" {

S16 mgActvTsk(Pst* pst, Buffer* mBuf) {
  if (pst != nullptr && pst->srcEnt == ENTSM) {
    managementMessage(pst, mBuf);
    return SExitTsk();
  }
  if (pst != nullptr && mgkit::userPrimitive(mgkit::mgLayer(), pst, mBuf)) return SExitTsk();
  return mgkit::releaseUnread(mBuf);
}

}  // extern "C"
