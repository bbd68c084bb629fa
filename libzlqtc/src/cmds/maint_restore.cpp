// Restoring a module's command link after the module lost its session.
#include "cmds/module_maint.h"
#include "context/module_link.h"
#include "octvc1/octvc1_pkt_api_link.h"
#include "octvc1/octvc1_rc.h"

extern "C" int zlqtc_restore_session(tOCTVOCSAMPLES_APP_CTX* AppCtx) {
  if (AppCtx == nullptr) return -1;
  // A dead link may not close cleanly: what remains is ended by force, and
  // the open refuses a link that even that could not end.
  zlq_close_link_record(&AppCtx->PktApiInfo);
  const tOCT_UINT32 rc = zlq_open_module_link(AppCtx);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("MAC=%s: Error: OctVocSamplesOpenPktApiSession() failed rc = 0x%08x (%s)\n",
                AppCtx->MacAddrStr, rc, octvc1_rc2string(rc));
    // Without a command link the module can neither take sessions nor be
    // polled.
    AppCtx->host_ready = 0;
    return -1;
  }
  return 0;
}
