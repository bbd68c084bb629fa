// The H.248 layer's management requests: configuration of the layer, its
// SAPs, peers and servers, control, status and statistics.
#pragma once

#include "h248/mg_core.h"
#include "mngmt/answer.h"

namespace mgkit {

using MgRequest = Request<MgLayer, MgMngmt>;

extern const MgRequest kMgConfigure;
extern const MgRequest kMgControl;
extern const MgRequest kMgStatus;
extern const MgRequest kMgStatistics;  // its action: ZEROSTS or NOZEROSTS

}  // namespace mgkit
