// Carrying one primitive of the H.248 layer's user interface in a message:
// the common steps around the primitive's own fields.
#pragma once

#include "mgkit/ss_task.h"
#include "system/msg_buf.h"

namespace mgkit {

// Both free the message, report through SLogError and return ret.
S16 packingFailed(const Pst& pst, Buffer* mBuf, S16 ret);
S16 unpackingFailed(const Pst& pst, Buffer* mBuf, S16 ret);

// Gets a message in the post's memory, lets fill pack the fields, sets the
// post's event and posts it.
template <typename Fill>
S16 packAndPost(Pst* pst, Event event, Fill fill) {
  if (pst == nullptr) return RFAILED;
  Buffer* mBuf = nullptr;
  if (SGetMsg(pst->region, pst->pool, &mBuf) != ROK) return RFAILED;
  S16 ret = fill(mBuf);
  if (ret != ROK) return packingFailed(*pst, mBuf, ret);
  pst->event = event;
  return SPstTsk(pst, mBuf);
}

// Lets read take the fields, releases the message, then returns call().
// Nothing is called when the fields cannot be read.
template <typename Read, typename Call>
S16 unpackAndCall(Pst* pst, Buffer* mBuf, Read read, Call call) {
  if (pst == nullptr || mBuf == nullptr) {
    SPutMsg(mBuf);
    return RFAILED;
  }
  S16 ret = read(mBuf);
  if (ret != ROK) return unpackingFailed(*pst, mBuf, ret);
  SPutMsg(mBuf);
  return call();
}

}  // namespace mgkit
