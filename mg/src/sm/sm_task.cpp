// Stack-manager task: messages from the layers, routed by the sending
// entity and the event to the unpacker and handler of that confirm,
// alarm or trace. Every message is released, whether known or not.
#include "sm/sm_task.h"

#include "mgkit/ss_task.h"
#include "mgkit/ss_util.h"
#include "sm/sm_routes.h"

namespace {

constexpr ErrCode kUnknownHiEvent = 6;
constexpr ErrCode kUnknownSource = 6501;

S16 logError(const Pst* pst, ErrCode code, ErrVal val, const char* text) {
  SLogError(pst->dstEnt, pst->dstInst, pst->dstProcId, const_cast<Txt*>(__FILE_NAME__), __LINE__,
            ERRCLS_DEBUG, code, val, const_cast<Txt*>(text));
  return RFAILED;
}

// Hands mBuf to the route of its event; false (and mBuf kept) when none.
bool routeByEvent(const zlq::SmRoutes& routes, Pst* pst, Buffer* mBuf, S16* ret) {
  for (const auto& r : routes) {
    if (r.event == pst->event) {
      *ret = r.unpack(pst, mBuf);
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" {

S16 smHiActvInit(Ent, Inst, Region, Reason) { return ROK; }
S16 smMgActvInit(Ent, Inst, Region, Reason) { return ROK; }
S16 smMuActvInit(Ent, Inst, Region, Reason) { return ROK; }

S16 smActvInit(Ent ent, Inst inst, Region region, Reason reason) {
  smHiActvInit(ent, inst, region, reason);
  smMgActvInit(ent, inst, region, reason);
  smMuActvInit(ent, inst, region, reason);
  return ROK;
}

S16 smHiActvTsk(Pst* pst, Buffer* mBuf) {
  S16 ret = ROK;
  if (routeByEvent(zlq::hiRoutes(), pst, mBuf, &ret)) return ret;
  SPutMsg(mBuf);
  return logError(pst, kUnknownHiEvent, 0, "");
}

S16 smMgActvTsk(Pst* pst, Buffer* mBuf) {
  S16 ret = ROK;
  if (routeByEvent(zlq::mgRoutes(), pst, mBuf, &ret)) return ret;
  SPutMsg(mBuf);  // other events of the H.248 layer are of no interest
  return ROK;
}

S16 smMuActvTsk(Pst* pst, Buffer* mBuf) {
  S16 ret = ROK;
  if (routeByEvent(zlq::muRoutes(), pst, mBuf, &ret)) return ret;
  ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, " Not Supported Event[0x%x]\n", pst->event);
  SPutMsg(mBuf);
  return RFAILED;
}

S16 smActvTsk(Pst* pst, Buffer* mBuf) {
  if (pst == nullptr) {
    SPutMsg(mBuf);
    return SExitTsk();
  }
  switch (pst->srcEnt) {
    case ENTHI:
      smHiActvTsk(pst, mBuf);
      break;
    case ENTMG:
      smMgActvTsk(pst, mBuf);
      break;
    case ENTMU:
      smMuActvTsk(pst, mBuf);
      break;
    default:
      SPutMsg(mBuf);
      logError(pst, kUnknownSource, pst->srcEnt, "smActvTsk () Failed");
      break;
  }
  SExitTsk();
  return ROK;
}

}  // extern "C"
