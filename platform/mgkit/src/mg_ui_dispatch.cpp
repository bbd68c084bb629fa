// Which unpacker and handler each user primitive of the H.248 layer has.
#include "mg_ui_dispatch.h"

#include "mg_up.h"
#include "mgkit/mgt_mgco.h"

namespace mgkit {

namespace {

// What the layer posted to itself (a looped-back transaction, or what the
// wire hands up to a user coupled by direct call): up from this task.
S16 loopedTxn(Pst*, SuId spId, MgMgcoMsg* msg) { return upTxn(spId, msg); }
S16 loopedTxnSta(Pst*, SuId spId, MgMgcoInd* ind) { return upTxnSta(spId, ind); }
S16 loopedSta(Pst*, SuId spId, MgMgtSta* sta) { return upSta(spId, sta); }

}  // namespace

bool userPrimitive(Pst* pst, Buffer* mBuf) {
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
    case EVTMGTMGCOTXNIND:
      if (pst->srcEnt != ENTMG) return false;
      cmUnpkMgtMgcoTxnInd(loopedTxn, pst, mBuf, nullptr, 0);
      return true;
    case EVTMGTMGCOTXNSTAIND:
      if (pst->srcEnt != ENTMG) return false;
      cmUnpkMgtMgcoTxnStaInd(loopedTxnSta, pst, mBuf, nullptr, 0);
      return true;
    case EVTMGTSTAIND:
      if (pst->srcEnt != ENTMG) return false;
      cmUnpkMgtStaInd(loopedSta, pst, mBuf);
      return true;
    default:
      return false;
  }
}

}  // namespace mgkit
