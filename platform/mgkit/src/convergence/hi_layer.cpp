// Stand-in TCP/UDP convergence layer task: management from the stack
// manager; its sockets (transport/) serve the H.248 layer directly, so
// other messages are released.
#include "mgkit/hi_layer.h"

#include "mgkit/lhi.h"
#include "system/release_unread.h"

namespace {

S16 managementMessage(Pst* pst, Buffer* mBuf) {
  switch (pst->event) {
    case EVTLHICFGREQ:
      return cmUnpkLhiCfgReq(HiMiLhiCfgReq, pst, mBuf);
    case EVTLHISTSREQ:
      return cmUnpkLhiStsReq(HiMiLhiStsReq, pst, mBuf);
    case EVTLHICNTRLREQ:
      return cmUnpkLhiCntrlReq(HiMiLhiCntrlReq, pst, mBuf);
    case EVTLHISTAREQ:
      return cmUnpkLhiStaReq(HiMiLhiStaReq, pst, mBuf);
    default:
      return SPutMsg(mBuf);
  }
}

}  // namespace

extern "C" {

S16 hiActvTsk(Pst* pst, Buffer* mBuf) {
  if (pst != nullptr && pst->srcEnt == ENTSM) {
    managementMessage(pst, mBuf);
    return SExitTsk();
  }
  return mgkit::releaseUnread(mBuf);
}

}  // extern "C"
