// The module's reset: sent without waiting for an answer.
#include "cmd_execute.h"
#include "module_maint.h"

extern "C" {

int zlqtc_reset(tOCTVOCSAMPLES_APP_CTX* AppCtx) {
  if (AppCtx == nullptr) return -1;
  // The module restarts instead of answering: the command is only sent, and
  // the packet API completes it after its no-response time.
  auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD>();
  octvc1::HostToNet(cmd);
  tOCTVC1_PKT_API_CMD_SEND_PARMS parms{};
  parms.ulCmdTimeoutMs = 0;
  parms.pUserCmdContext = nullptr;
  parms.pCmd = &cmd;
  const tOCT_UINT32 rc = OctVc1PktApiSessCmdSend(AppCtx->PktApiInfo.pPktApiSess, &parms);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD failed, rc = 0x%08x (%s)\n", rc, octvc1_rc2string(rc));
    return -1;
  }
  ZLQTC_INFO("OK: tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD\n");
  return 0;
}

}  // extern "C"
