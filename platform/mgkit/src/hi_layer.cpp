// Stand-in TCP/UDP convergence layer task: no transport behind it yet, so
// every message it gets is dropped.
#include "mgkit/hi_layer.h"

#include "mgkit/ss_task.h"

extern "C" {

S16 hiActvInit(Ent, Inst, Region, Reason) { return ROK; }

S16 hiActvTsk(Pst *, Buffer *mBuf) {
  SPutMsg(mBuf);
  SExitTsk();
  return ROK;
}

}  // extern "C"
