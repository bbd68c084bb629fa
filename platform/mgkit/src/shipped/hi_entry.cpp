// The convergence layer's entry points in the shipped library: straight to
// its own handlers.
#include "mgkit/hi_layer.h"
#include "mngmt/hi_mngmt.h"
#include "system/task_services.h"

using mgkit::hiLayer;
using mgkit::serve;

extern "C" {

S16 hiActvInit(Ent ent, Inst inst, Region, Reason) {
  hiLayer().reset();
  // Its sockets close with the task.
  mgkit::atTaskEnd(ent, inst, [] { hiLayer().reset(); });
  return ROK;
}

S16 HiMiLhiCfgReq(Pst* pst, HiMngmt* cfg) { return serve(mgkit::kHiConfigure, hiLayer(), pst, cfg); }
S16 HiMiLhiCntrlReq(Pst* pst, HiMngmt* cntrl) { return serve(mgkit::kHiControl, hiLayer(), pst, cntrl); }
S16 HiMiLhiStaReq(Pst* pst, HiMngmt* sta) { return serve(mgkit::kHiStatus, hiLayer(), pst, sta); }
S16 HiMiLhiStsReq(Pst* pst, Action action, HiMngmt* sts) {
  return serve(mgkit::kHiStatistics, hiLayer(), pst, sts, action);
}

}  // extern "C"
