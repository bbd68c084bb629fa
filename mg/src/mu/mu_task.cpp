// H.248 user-layer task. Until its management and data paths exist, it has
// nothing to handle: every message is released.
#include "mu/mu_task.h"

extern "C" {

S16 muActvInit(Ent, Inst, Region, Reason) { return ROK; }

S16 muActvTsk(Pst *, Buffer *mBuf) {
  SPutMsg(mBuf);
  SExitTsk();
  return ROK;
}

}  // extern "C"
