// Stand-in H.248 layer task: takes its users' primitives (see mg_stub.h);
// no protocol engine behind it.
#include "mgkit/mg_layer.h"

#include "idle_layer.h"
#include "mg_standin.h"
#include "mg_ui_dispatch.h"

extern "C" {

S16 mgActvInit(Ent, Inst, Region, Reason) {
  mgkit::MgStandIn::instance().restart();
  return ROK;
}

S16 mgActvTsk(Pst *pst, Buffer *mBuf) {
  if (pst != nullptr && pst->srcEnt != ENTSM && mgkit::userPrimitive(pst, mBuf)) return SExitTsk();
  return mgkit::idleActivation(mBuf);
}

}  // extern "C"
