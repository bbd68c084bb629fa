// Stack-manager task. Until the layers report to it, it has nothing to
// handle: every message is released.
#include "sm/sm_task.h"

extern "C" {

S16 smActvInit(Ent, Inst, Region, Reason) { return ROK; }

S16 smActvTsk(Pst *, Buffer *mBuf) {
  SPutMsg(mBuf);
  SExitTsk();
  return ROK;
}

}  // extern "C"
