// The user layer's task: its init and the dispatch of each queued message.
#include <cstring>

#include "mu/mu_layer.h"

// Filled by muActvInit; the first configuration request then sets lmPst and cfgDone.
TskInit muInit;
MuData_t muData;

namespace {

using Handle = S16 (*)(Pst* post, Buffer* mBuf);

struct EventRoute {
  Event event;
  Handle handle;
};

// The unpacker of each event, with the handler it calls.
// Received H.248 structures are rebuilt in the layer's memory.
Mem layerMem() { return Mem{muInit.region, muInit.pool}; }

// The first match ends the search, so an event needs exactly one entry. The lambdas capture
// nothing, as they must to convert to Handle, and so ask layerMem for region and pool at each
// message, after muActvInit has set them.
constexpr EventRoute kRoutes[] = {
    {EVTMGTBNDCFM, [](Pst* p, Buffer* m) { return cmUnpkMgtBndCfm(MuLiMgtBndCfm, p, m); }},
    {EVTMGTMGCOTXNIND,
     [](Pst* p, Buffer* m) {
       Mem mem = layerMem();
       return cmUnpkMgtMgcoTxnInd(MuLiMgtMgcoTxnInd, p, m, &mem, MG_MAXBLKSIZE);
     }},
    {EVTMGTCNTRLCFM, [](Pst* p, Buffer* m) { return cmUnpkMgtCntrlCfm(MuLiMgtCntrlCfm, p, m); }},
    {EVTMGTAUDCFM, [](Pst* p, Buffer* m) { return cmUnpkMgtAuditCfm(MuLiMgtAuditCfm, p, m); }},
    {EVTMGTSTAIND, [](Pst* p, Buffer* m) { return cmUnpkMgtStaInd(MuLiMgtStaInd, p, m); }},
    {EVTMGTMGCOCMDIND,
     [](Pst* p, Buffer* m) {
       Mem mem = layerMem();
       return cmUnpkMgtMgcoCmdInd(MuLiMgtMgcoCmdInd, p, m, &mem, MG_MAXBLKSIZE);
     }},
    {EVTMGTMGCOUPDCNTXTIND,
     [](Pst* p, Buffer* m) {
       Mem mem = layerMem();
       return cmUnpkMgtMgcoUpdCtxtInd(MuLiMgtMgcoUpdCtxtInd, p, m, &mem, MG_MAXBLKSIZE);
     }},
    {EVTMGTMGCOTXNSTAIND,
     [](Pst* p, Buffer* m) {
       Mem mem = layerMem();
       return cmUnpkMgtMgcoTxnStaInd(MuLiMgtMgcoTxnStaInd, p, m, &mem, MG_MAXBLKSIZE);
     }},
    {EVTLMUCFGREQ, [](Pst* p, Buffer* m) { return cmUnpkLmuCfgReq(MuMiLmuCfgReq, p, m); }},
    {EVTLMUCNTRLREQ, [](Pst* p, Buffer* m) { return cmUnpkLmuCntrlReq(MuMiLmuCntrlReq, p, m); }},
};

}  // namespace

extern "C" {

S16 muInitExt(void) { return ROK; }

S16 muActvInit(Ent ent, Inst inst, Region region, Reason reason) {
  // Clearing the whole block also forgets the manager's post: the sender of the next configuration
  // request becomes the manager.
  muInit = TskInit{};
  muInit.ent = ent;
  muInit.inst = inst;
  muInit.region = region;
  muInit.pool = 0;
  muInit.reason = reason;
  muInit.procId = SFndProcId();
  muInit.cfgDone = FALSE;
  muInit.usta = TRUE;
  muInit.trc = TRUE;
  muInit.dbgMask = 0;
  // SAP configurations are refused again until a new general one arrives.
  muData.genDone = false;
  // A new start finds every SAP unconfigured; the locks stay as they are.
  for (MuSapCb_t& sap : muData.sap) {
    // Locks are taken one SAP at a time, never two together. The send turn is not reset, so a
    // thread inside a send can still give it back.
    zlq::MutexLock hold(sap.lock);
    sap.st = MuSapState{};
    sap.open = false;
  }
  return muInitExt();
}

// A message with a known event passes to its unpacker, whose result is not returned: the task
// answers ROK even when the handler refused the request.
S16 muActvTsk(Pst* post, Buffer* mBuf) {
  if (post == nullptr) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Null POST in muActvTsk\n");
    SPutMsg(mBuf);
    return RFAILED;
  }
  if (mBuf == nullptr) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Null mBuf in muActvTsk\n");
    return RFAILED;
  }
  bool known = false;
  for (const EventRoute& r : kRoutes) {
    if (r.event == post->event) {
      r.handle(post, mBuf);
      known = true;
      break;
    }
  }
  if (!known) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "invalid post->event[0x%x] in muActvTsk\n", post->event);
    // No unpacker was given this buffer, so it is released here.
    SPutMsg(mBuf);
  }
  SExitTsk();
  return ROK;
}

}  // extern "C"
