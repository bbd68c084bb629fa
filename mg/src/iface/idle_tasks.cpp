// Placeholder activation of the user-layer task, so the four stack tasks
// can start and stop before that layer exists: each message is released
// unread. The layer's own files replace this one.
#include "mu/mu_task.h"

extern "C" {

S16 muActvInit(Ent, Inst, Region, Reason) { return ROK; }

S16 muActvTsk(Pst *, Buffer *mBuf) {
  SPutMsg(mBuf);
  return SExitTsk();
}

}  // extern "C"
