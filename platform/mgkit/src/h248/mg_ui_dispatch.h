// The stand-in H.248 layer's reading of the primitives its users post.
#pragma once

#include "mgkit/ss_task.h"

namespace mgkit {

// Unpacks and runs a user primitive; false (message untouched) for an
// event that is not one.
bool userPrimitive(Pst* pst, Buffer* mBuf);

}  // namespace mgkit
