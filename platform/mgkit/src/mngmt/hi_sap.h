// What the H.248 layer asks of the convergence layer's SAPs when it binds
// its transport SAPs to them.
#pragma once

#include "mgkit/gen.h"

namespace mgkit {

// Binds SAP spId; false when it is not configured.
bool hiBindSap(SpId spId);
void hiUnbindSap(SpId spId);
// The convergence layer forgets all its configuration (a new start).
void hiResetLayer();

}  // namespace mgkit
