// Restoring a module's command link after the module lost its session.
#include "module_link.h"
#include "module_maint.h"
#include "octvc1/octvc1_pkt_api_link.h"
#include "octvc1/octvc1_rc.h"

extern "C" int zlqtc_restore_session(tOCTVOCSAMPLES_APP_CTX* AppCtx) {
  if (AppCtx == nullptr) return -1;
  OctVocSamplesClosePktApiSession(&AppCtx->PktApiInfo);  // a dead link may not close cleanly; the open decides
  const tOCT_UINT32 rc = zlq_open_module_link(AppCtx);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("MAC=%s: Error: OctVocSamplesOpenPktApiSession() failed rc = 0x%08x (%s)\n", AppCtx->MacAddrStr, rc,
                octvc1_rc2string(rc));
    return -1;
  }
  return 0;
}
