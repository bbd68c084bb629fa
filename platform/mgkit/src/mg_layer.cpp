// Stand-in H.248 layer task: no protocol engine behind it yet, so every
// message it gets is dropped.
#include "mgkit/mg_layer.h"

#include "mgkit/ss_task.h"

extern "C" {

S16 mgActvInit(Ent, Inst, Region, Reason) { return ROK; }

S16 mgActvTsk(Pst *, Buffer *mBuf) {
  SPutMsg(mBuf);
  SExitTsk();
  return ROK;
}

}  // extern "C"
