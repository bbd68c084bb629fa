// The convergence layer's management requests: configuration of the layer
// and its SAPs, control, status and statistics.
#pragma once

#include "convergence/hi_core.h"
#include "mngmt/answer.h"

namespace mgkit {

using HiRequest = Request<HiLayer, HiMngmt>;

extern const HiRequest kHiConfigure;
extern const HiRequest kHiControl;
extern const HiRequest kHiStatus;
extern const HiRequest kHiStatistics;  // its action: ZEROSTS or NOZEROSTS

}  // namespace mgkit
