// The convergence layer's entry points in the test twin: the answer mode
// the test set stands in front of the layer's own handlers.
#include "mgkit/hi_layer.h"
#include "mngmt/hi_mngmt.h"
#include "system/task_services.h"
#include "testing/as_told.h"

using mgkit::hiLayer;
using mgkit::testing::asTold;
using mgkit::testing::managerAnswers;

extern "C" {

S16 hiActvInit(Ent ent, Inst inst, Region, Reason) {
  managerAnswers().reset(ENTHI);
  hiLayer().reset();
  mgkit::atTaskEnd(ent, inst, [] {
    managerAnswers().reset(ENTHI);
    hiLayer().reset();
  });
  return ROK;
}

S16 HiMiLhiCfgReq(Pst* pst, HiMngmt* cfg) { return asTold(mgkit::kHiConfigure, hiLayer(), pst, cfg); }
S16 HiMiLhiCntrlReq(Pst* pst, HiMngmt* cntrl) { return asTold(mgkit::kHiControl, hiLayer(), pst, cntrl); }
S16 HiMiLhiStaReq(Pst* pst, HiMngmt* sta) { return asTold(mgkit::kHiStatus, hiLayer(), pst, sta); }
S16 HiMiLhiStsReq(Pst* pst, Action action, HiMngmt* sts) {
  return asTold(mgkit::kHiStatistics, hiLayer(), pst, sts, action);
}

}  // extern "C"
