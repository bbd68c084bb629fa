// Stand-in H.248 layer task: no protocol engine behind it yet.
#include "mgkit/mg_layer.h"

#include "idle_layer.h"

extern "C" {

S16 mgActvInit(Ent, Inst, Region, Reason) { return ROK; }
S16 mgActvTsk(Pst *, Buffer *mBuf) { return mgkit::idleActivation(mBuf); }

}  // extern "C"
