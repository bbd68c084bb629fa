// Status, statistics and trace messages of the user layer's management
// interface: declared so the stack manager can name them, never carried.
#include "mgkit/ss_msg.h"
#include "mu/lmu_pack.h"
#include "zlq_mg/zlq_mg.h"

namespace {

void notImplemented(const char* func) {
  ZLQ_LOG(ZLQ_LOGLEVEL_DEBUG, " %s:%s NOT IMPLEMENTED\n", __FILE_NAME__, func);
}

// Releases the message; handlers that take a block get a zeroed one.
template <typename Handler>
S16 dropThenCall(Handler func, Pst* pst, Buffer* mBuf, const char* name) {
  notImplemented(name);
  SPutMsg(mBuf);
  MuMngmt blk{};
  if (func != nullptr) func(pst, &blk);
  return ROK;
}

S16 drop(Buffer* mBuf, const char* name) {
  notImplemented(name);
  SPutMsg(mBuf);
  return ROK;
}

S16 postNothing(const char* name) {
  notImplemented(name);
  return ROK;
}

}  // namespace

extern "C" {

S16 cmPkLmuStaReq(Pst*, MuMngmt*) { return postNothing(__func__); }
S16 cmPkLmuStsReq(Pst*, Action, MuMngmt*) { return postNothing(__func__); }
S16 cmPkLmuStaInd(Pst*, MuMngmt*) { return postNothing(__func__); }
S16 cmPkLmuStaCfm(Pst*, MuMngmt*) { return postNothing(__func__); }
S16 cmPkLmuStsCfm(Pst*, MuMngmt*) { return postNothing(__func__); }
S16 cmPkLmuTrcInd(Pst*, MuMngmt*) { return postNothing(__func__); }

S16 cmUnpkLmuStaReq(LmuStaReq func, Pst* pst, Buffer* mBuf) {
  return dropThenCall(func, pst, mBuf, __func__);
}
S16 cmUnpkLmuStaInd(LmuStaInd func, Pst* pst, Buffer* mBuf) {
  return dropThenCall(func, pst, mBuf, __func__);
}
S16 cmUnpkLmuStaCfm(LmuStaCfm func, Pst* pst, Buffer* mBuf) {
  return dropThenCall(func, pst, mBuf, __func__);
}
S16 cmUnpkLmuStsReq(LmuStsReq, Pst*, Buffer* mBuf) { return drop(mBuf, __func__); }
S16 cmUnpkLmuStsCfm(LmuStsCfm, Pst*, Buffer* mBuf) { return drop(mBuf, __func__); }
S16 cmUnpkLmuTrcInd(LmuTrcInd, Pst*, Buffer* mBuf) { return drop(mBuf, __func__); }

}  // extern "C"
