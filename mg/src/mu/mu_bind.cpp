// The H.248 layer's answer to a bind request of the user layer.
#include "mu/mu_layer.h"

extern "C" {

S16 MuLiMgtBndCfm(Pst*, SuId suId, U8 status) {
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "MU BndCfm: suId[%d] status[%d]\n", suId, status);
  if (!muValidSap(suId)) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "MU BndCfm: invalid sap[%d]\n", suId);
    return RFAILED;
  }
  MuSapCb_t& sap = muData.sap[static_cast<std::size_t>(suId)];
  Header hdr{};
  bool configured = false;
  bool waiting = false;
  {
    // The check for a waiting bind and the move to LMU_BND form one step under the lock. The
    // header is copied out so that the confirm, sent after the lock is released, still carries the
    // bind request's transId.
    zlq::MutexLock hold(sap.lock);
    configured = sap.st.configured != FALSE;
    waiting = configured && sap.st.bndState == LMU_WAIT_BNDCFM;
    if (waiting) {
      if (status == CM_BND_OK) sap.st.bndState = LMU_BND;
      hdr = sap.st.incHdr;
    }
  }
  if (!configured) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Bind Confirm on unconfigured sap\n");
    return RFAILED;
  }
  // A confirm that no bind is waiting for, such as a second one after LMU_BND, sends the manager
  // nothing.
  if (!waiting) return RFAILED;
  U16 cfmStatus = LCM_PRIM_OK;
  if (status != CM_BND_OK) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Bind Confirm FAILED \n");
    cfmStatus = LCM_PRIM_NOK;
  }
  Pst lm = muInit.lmPst;
  muSendLmCfm(&lm, TCNTRL, &hdr, cfmStatus, LCM_REASON_NOT_APPL, nullptr);
  return ROK;
}

}  // extern "C"
