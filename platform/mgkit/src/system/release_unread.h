// What a stand-in layer's task does with a message that is no primitive it
// serves: releases it unread and ends the activation.
#pragma once

#include "mgkit/ss_task.h"

namespace mgkit {

inline S16 releaseUnread(Buffer* mBuf) {
  SPutMsg(mBuf);
  return SExitTsk();
}

}  // namespace mgkit
