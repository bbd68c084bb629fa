// Recovering a module: its restart, and restoring its command link after
// the module lost its session.
//
// The restart is a command the module never answers. The reset is
// sent and the call returns; the packet API completes it after its own
// no-response time, and that completion is collected later (by the next
// reset or by activation) to give its packet back. So resetting every
// module of a bring-up costs no wait per module.
#include "cmds/cmd_execute.h"
#include "cmds/module_maint.h"
#include "context/module_link.h"
#include "octvc1/octvc1_pkt_api_link.h"
#include "octvc1/octvc1_rc.h"

namespace {

// The packet API completes a no-response command after its own 500 ms; this
// leaves room for that and for a busy receive engine.
constexpr tOCT_UINT32 kResetCompletionWaitMs = 2000;

// One completion of an earlier reset, waiting up to wait_ms; false when
// none came.
bool CollectOne(tPOCTVC1_PKT_API_INST inst, tOCT_UINT32 wait_ms) {
  tOCTVC1_MSG_HEADER rsp{};
  tOCTVC1_PKT_API_INST_RECV_PARMS parms{};
  parms.PktRcvMask = cOCTVC1_PKT_API_RCV_MASK_RSP;
  parms.ulTimeoutMs = wait_ms;
  parms.pPayload = &rsp;
  parms.ulMaxPayloadLength = sizeof rsp;
  const tOCT_UINT32 rc = OctVc1PktApiInstRecv(inst, &parms);
  return rc == cOCTVC1_RC_OK || rc == cOCTVC1_PKT_API_RC_INST_RSP_TRUNCATE;
}

tOCT_UINT32 SendReset(tPOCTVC1_PKT_API_SESS sess) {
  auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD>();
  octvc1::HostToNet(cmd);
  tOCTVC1_PKT_API_CMD_SEND_PARMS parms{};
  parms.ulCmdTimeoutMs = 0;
  parms.pUserCmdContext = nullptr;
  parms.pCmd = &cmd;
  return OctVc1PktApiSessCmdSend(sess, &parms);
}

}  // namespace

void zlq_collect_reset_completions(tOCTVOCSAMPLES_APP_CTX* ctx) {
  if (ctx == nullptr || ctx->PktApiInfo.pPktApiInst == nullptr) return;
  while (CollectOne(ctx->PktApiInfo.pPktApiInst, 0)) {
  }
}

extern "C" int zlqtc_reset(tOCTVOCSAMPLES_APP_CTX* AppCtx) {
  if (AppCtx == nullptr) return -1;
  tOCT_UINT32 rc = cOCTVC1_PKT_API_RC_BAD_PARAM;
  if (AppCtx->PktApiInfo.pPktApiSess != nullptr) {
    zlq_collect_reset_completions(AppCtx);
    rc = SendReset(AppCtx->PktApiInfo.pPktApiSess);
    // Every asynchronous packet still carries an earlier reset: the oldest
    // completes within the no-response time.
    if (rc == cOCTVC1_PKT_API_RC_INST_PKT_NOMORE &&
        CollectOne(AppCtx->PktApiInfo.pPktApiInst, kResetCompletionWaitMs)) {
      rc = SendReset(AppCtx->PktApiInfo.pPktApiSess);
    }
  }
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD failed, rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  ZLQTC_INFO("OK: tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD\n");
  return 0;
}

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
