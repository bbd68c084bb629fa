// The one road of every module command: execution on the module's session,
// round-trip figures, session-limit and fatal marking.
#include "cmds/cmd_execute.h"

#include <arpa/inet.h>

#include <atomic>

#include "cmds/cmd_execute_seam.h"
#include "octvc1/octvc1_rc.h"

namespace {

constexpr tOCT_UINT32 kDefaultCmdTimeoutMs = 500;

bool IsSessionLimitCode(tOCT_UINT32 rc) {
  return rc == cOCTVC1_VSPMP_VOC_RC_TERM_MAX_OPEN_REACHED ||
         rc == cOCTVC1_NET_RC_RTP_SESSION_OPEN_MAX_REACHED;
}

bool IsFatalCode(tOCT_UINT32 rc) {
  return rc == cOCTVC1_VSPMP_VOC_RC_MSG_VSP_CMD_TIMEOUT_FATAL_ERROR ||
         rc == cOCTVC1_VSPMP_VOC_RC_MSG_VSP_CMD_SEQUENCE_FATAL_ERROR;
}

}  // namespace

std::atomic<zlq_sess_cmd_execute_fn> zlq_sess_cmd_execute{&OctVc1PktApiSessCmdExecute};

extern "C" tOCT_UINT32 zlqtc_octpktapi_cmd_execute(tOCTVOCSAMPLES_APP_CTX* AppCtx,
                                                   tOCTVC1_PKT_API_CMD_EXECUTE_PARMS* CmdExecuteParms) {
  if (AppCtx == nullptr || CmdExecuteParms == nullptr) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  tOCTVC1_PKT_API_CMD_EXECUTE_PARMS& parms = *CmdExecuteParms;
  if (parms.ulCmdTimeoutMs == 0) parms.ulCmdTimeoutMs = kDefaultCmdTimeoutMs;

  const tOCT_UINT32 rc = zlq_sess_cmd_execute.load()(AppCtx->PktApiInfo.pPktApiSess, &parms);

  if (rc == cOCTVC1_RC_OK && zlq_note_exec_time(AppCtx, parms.ulRoundTripMs)) {
    ZLQTC_INFO("[%s] RoundTripMs = %i ulExtractTimeMs=%i ulCmdTimeoutMs %i\n", AppCtx->MacAddrStr,
               static_cast<int>(parms.ulRoundTripMs), static_cast<int>(parms.ulExtractTimeMs),
               static_cast<int>(parms.ulCmdTimeoutMs));
  }
  if (IsSessionLimitCode(rc)) {
    ZLQTC_INFO("[%s] Zelqora Transcoding Module: Session Limit %i Reached\n", AppCtx->MacAddrStr,
               static_cast<int>(AppCtx->current_sessions.load()));
    AppCtx->session_limit = 2;  // set, not added to
  }
  if (IsFatalCode(rc)) {
    ZLQTC_ERROR("[%s] Zelqora Transcoding Module Fatal Error: Sessions %i\n", AppCtx->MacAddrStr,
                static_cast<int>(AppCtx->current_sessions.load()));
    // Only from healthy: a module the poll has already reported (2) stays
    // reported, so it is not reported again.
    std::uint8_t healthy = 0;
    AppCtx->fatal.compare_exchange_strong(healthy, 1);
  }
  return rc;
}

tOCT_UINT32 zlq_execute_checked(tOCTVOCSAMPLES_APP_CTX* ctx, void* cmd_net, void* rsp, tOCT_UINT32 rsp_size,
                                tOCT_UINT32 timeout_ms) {
  tOCTVC1_PKT_API_CMD_EXECUTE_PARMS parms{};
  parms.ulCmdTimeoutMs = timeout_ms;
  parms.pCmd = cmd_net;
  parms.pRsp = rsp;
  parms.ulMaxRspLength = rsp_size;
  parms.ulRcvRspLength = 0;
  const tOCT_UINT32 rc = zlqtc_octpktapi_cmd_execute(ctx, &parms);
  if (rc == cOCTVC1_RC_OK && parms.ulRcvRspLength < rsp_size) {
    // A module that answers success with less than the response structure
    // would otherwise leave stale or zero fields to be read as its answer.
    const auto* header = static_cast<const tOCTVC1_MSG_HEADER*>(cmd_net);
    ZLQTC_ERROR("[%s] Error: short response to command 0x%08x: %u of %u bytes\n", ctx->MacAddrStr,
                ntohl(header->ul_Type_R_CmdId) & cOCTVC1_MSG_ID_MASK, parms.ulRcvRspLength, rsp_size);
    return cOCTVC1_PKT_API_RC_TRANSPORT_ERROR;
  }
  return rc;
}
