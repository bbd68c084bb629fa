// What a stand-in layer without an engine does with its messages: releases
// them unread.
#pragma once

#include "mgkit/ss_task.h"

namespace mgkit {

inline S16 idleActivation(Buffer* mBuf) {
  SPutMsg(mBuf);
  return SExitTsk();
}

}  // namespace mgkit
