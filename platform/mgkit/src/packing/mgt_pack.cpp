// Failure reports of the user-interface packers.
#include "packing/mgt_pack.h"

#include "mgkit/ss_util.h"

namespace mgkit {

// The sender reports here, so the log entry carries the post's source entity; mBuf is gone on
// return.
S16 packingFailed(const Pst& pst, Buffer* mBuf, S16 ret) {
  SPutMsg(mBuf);
  SLogError(pst.srcEnt, pst.srcInst, pst.srcProcId, const_cast<Txt*>(__FILE_NAME__), __LINE__, ERRCLS_ADD_RES,
            0, static_cast<ErrVal>(ret), const_cast<Txt*>("Packing failure"));
  return ret;
}

// Runs on the receiving side, hence the destination entity in the log entry and the debug error
// class.
S16 unpackingFailed(const Pst& pst, Buffer* mBuf, S16 ret) {
  SPutMsg(mBuf);
  SLogError(pst.dstEnt, pst.dstInst, pst.dstProcId, const_cast<Txt*>(__FILE_NAME__), __LINE__, ERRCLS_DEBUG,
            0, static_cast<ErrVal>(ret), const_cast<Txt*>("Unpacking failure"));
  return ret;
}

}  // namespace mgkit
