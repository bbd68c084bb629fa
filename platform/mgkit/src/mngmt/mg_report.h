// Status and statistics records of the H.248 layer.
#pragma once

#include "mgkit/lmg.h"

namespace mgkit {

class MgLayer;

// Fill the confirm's record from the layer's state and its exchange's figures;
// the state's mu must be held (each checks it).
CmStatus mgFillStatus(MgLayer& layer, MgMngmt& cfm, Action);
CmStatus mgFillStatistics(MgLayer& layer, MgMngmt& cfm, Action action);

}  // namespace mgkit
