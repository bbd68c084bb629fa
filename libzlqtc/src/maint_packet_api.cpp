// The module's packet-API road itself: reset, which the module never answers,
// and waiting for one event.
#include <cstring>

#include "cmd_execute.h"
#include "module_maint.h"

namespace {

// The packet API completes a no-response command after its own 500 ms; this
// leaves room for that and for a busy receive engine.
constexpr tOCT_UINT32 kResetCompletionWaitMs = 2000;

// Takes the reset's completion off the instance: left unread, each reset
// would keep one of the instance's few asynchronous packets for good.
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
  CollectCompletion(AppCtx->PktApiInfo.pPktApiInst);
  ZLQTC_INFO("OK: tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD\n");
  return 0;
}

int zlqtc_wait_for_event(tOCTVOCSAMPLES_APP_CTX* AppCtx, tOCT_UINT8* abyPayload, tOCT_UINT32 abyPayload_size,
                         tOCT_UINT32* event_id, tOCT_UINT32 f_ulTimeoutMs) {
  if (AppCtx == nullptr || abyPayload == nullptr || abyPayload_size == 0 || event_id == nullptr) return -1;
  tOCTVC1_PKT_API_INST_RECV_PARMS parms{};
  parms.PktRcvMask = cOCTVC1_PKT_API_RCV_MASK_EVENT;
  parms.ulTimeoutMs = f_ulTimeoutMs;
  parms.pPayload = abyPayload;
  parms.ulMaxPayloadLength = abyPayload_size;
  const tOCT_UINT32 rc = OctVc1PktApiInstRecv(AppCtx->PktApiInfo.pPktApiInst, &parms);
  if (rc == cOCTVC1_PKT_API_RC_TIMEOUT) return static_cast<int>(rc);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: OctVc1PktApiInstRecv() failed, rc = 0x%08x (%s)\n", rc, octvc1_rc2string(rc));
    return -1;
  }
  // What a short event did not fill reads as zero, never as an older event.
  if (parms.ulRcvPayloadLength < abyPayload_size) {
    std::memset(abyPayload + parms.ulRcvPayloadLength, 0, abyPayload_size - parms.ulRcvPayloadLength);
  }
  *event_id = parms.Info.Evt.ulEvtId;
  return 0;
}

}  // extern "C"
