// Which unpacker and handler each user primitive of the H.248 layer has.
#include "mg_ui_dispatch.h"

#include "mgkit/mgt.h"

namespace mgkit {

bool userPrimitive(Pst *pst, Buffer *mBuf) {
  switch (pst->event) {
    case EVTMGTBNDREQ:
      cmUnpkMgtBndReq(MgUiMgtBndReq, pst, mBuf);
      return true;
    case EVTMGTUBNDREQ:
      cmUnpkMgtUbndReq(MgUiMgtUbndReq, pst, mBuf);
      return true;
    default:
      return false;
  }
}

}  // namespace mgkit
