// Placeholder activation of the stack-manager task, so the four stack
// tasks can start and stop before that layer exists: each message is
// released unread. The layer's own files replace this one.
#include "sm/sm_task.h"

namespace {

S16 idleInit(Ent, Inst, Region, Reason) { return ROK; }

S16 idleActv(Pst *, Buffer *mBuf) {
  SPutMsg(mBuf);
  return SExitTsk();
}

}  // namespace

extern "C" {

S16 smActvInit(Ent ent, Inst inst, Region region, Reason reason) {
  return idleInit(ent, inst, region, reason);
}
S16 smActvTsk(Pst *pst, Buffer *mBuf) { return idleActv(pst, mBuf); }

}  // extern "C"
