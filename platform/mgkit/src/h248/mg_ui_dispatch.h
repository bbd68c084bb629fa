// The stand-in H.248 layer's reading of the primitives its users post.
#pragma once

#include "mgkit/ss_task.h"

namespace mgkit {

class MgLayer;

// Unpacks and runs a user primitive; false (message untouched) for an
// event that is not one. What the layer posted to its own task goes up
// through layer.
bool userPrimitive(MgLayer& layer, Pst* pst, Buffer* mBuf);

}  // namespace mgkit
