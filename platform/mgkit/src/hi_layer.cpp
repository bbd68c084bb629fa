// Stand-in TCP/UDP convergence layer task: no transport behind it yet.
#include "mgkit/hi_layer.h"

#include "idle_layer.h"

extern "C" {

S16 hiActvInit(Ent, Inst, Region, Reason) { return ROK; }
S16 hiActvTsk(Pst *, Buffer *mBuf) { return mgkit::idleActivation(mBuf); }

}  // extern "C"
