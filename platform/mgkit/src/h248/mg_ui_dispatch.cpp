// Which unpacker and handler each user primitive of the H.248 layer has.
#include "h248/mg_ui_dispatch.h"

#include "h248/mg_core.h"
#include "mgkit/mgt_mgco.h"

namespace mgkit {

bool userPrimitive(MgLayer& layer, Pst* pst, Buffer* mBuf) {
  switch (pst->event) {
    case EVTMGTBNDREQ:
      cmUnpkMgtBndReq(MgUiMgtBndReq, pst, mBuf);
      return true;
    case EVTMGTUBNDREQ:
      cmUnpkMgtUbndReq(MgUiMgtUbndReq, pst, mBuf);
      return true;
    case EVTMGTMGCOTXNREQ:
      cmUnpkMgtMgcoTxnReq(MgUiMgtMgcoTxnReq, pst, mBuf);
      return true;
    case EVTMGTMGCOCMDREQ:
      cmUnpkMgtMgcoCmdReq(MgUiMgtMgcoCmdReq, pst, mBuf);
      return true;
    case EVTMGTMGCOUPDCNTXTREQ:
      cmUnpkMgtMgcoUpdCtxtReq(MgUiMgtMgcoUpdCtxtReq, pst, mBuf);
      return true;
    case EVTMGTMGCOERRREQ:
      cmUnpkMgtMgcoErrReq(MgUiMgtMgcoErrReq, pst, mBuf);
      return true;
    case EVTMGTMGCOAXNREQ:
      cmUnpkMgtMgcoAxnReq(MgUiMgtMgcoAxnReq, pst, mBuf);
      return true;
    case EVTMGTCNTRLREQ:
      cmUnpkMgtCntrlReq(MgUiMgtCntrlReq, pst, mBuf);
      return true;
    case EVTMGTAUDREQ:
      cmUnpkMgtAuditReq(MgUiMgtAuditReq, pst, mBuf);
      return true;
    default:
      // A looped-back transaction, or what the exchange hands up to a user
      // coupled by direct call: up from this task.
      return layer.up().takePosted(*pst, mBuf);
  }
}

}  // namespace mgkit
