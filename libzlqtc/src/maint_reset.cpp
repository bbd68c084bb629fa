// The module restart: a command the module never answers.
#include "cmd_execute.h"
#include "module_maint.h"

namespace {

// The packet API completes a no-response command after its own 500 ms; this
// leaves room for that and for a busy receive engine.
constexpr tOCT_UINT32 kResetCompletionWaitMs = 2000;

// Takes the reset's completion off the instance, so that every reset gives
// its asynchronous packet back instead of leaving it unread for good.
void CollectCompletion(tPOCTVC1_PKT_API_INST inst) {
  tOCTVC1_MSG_HEADER rsp{};
  tOCTVC1_PKT_API_INST_RECV_PARMS parms{};
  parms.PktRcvMask = cOCTVC1_PKT_API_RCV_MASK_RSP;
  parms.ulTimeoutMs = kResetCompletionWaitMs;
  parms.pPayload = &rsp;
  parms.ulMaxPayloadLength = sizeof rsp;
  const tOCT_UINT32 rc = OctVc1PktApiInstRecv(inst, &parms);
  if (rc != cOCTVC1_RC_OK && rc != cOCTVC1_PKT_API_RC_INST_RSP_TRUNCATE) {
    ZLQTC_WARN("Warning: tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD not completed, rc = 0x%08x (%s)\n", rc,
               octvc1_rc2string(rc));
  }
}

}  // namespace

extern "C" int zlqtc_reset(tOCTVOCSAMPLES_APP_CTX* AppCtx) {
  if (AppCtx == nullptr) return -1;
  auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD>();
  octvc1::HostToNet(cmd);
  tOCTVC1_PKT_API_CMD_SEND_PARMS parms{};
  parms.ulCmdTimeoutMs = 0;
  parms.pUserCmdContext = nullptr;
  parms.pCmd = &cmd;
  const tOCT_UINT32 rc = AppCtx->PktApiInfo.pPktApiSess != nullptr
                             ? OctVc1PktApiSessCmdSend(AppCtx->PktApiInfo.pPktApiSess, &parms)
                             : cOCTVC1_PKT_API_RC_BAD_PARAM;
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD failed, rc = 0x%08x (%s)\n", rc, octvc1_rc2string(rc));
    return -1;
  }
  CollectCompletion(AppCtx->PktApiInfo.pPktApiInst);
  ZLQTC_INFO("OK: tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD\n");
  return 0;
}
