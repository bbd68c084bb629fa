// Synchronous command execution of the packet API, as this library calls it,
// held here only until the packet API's own header declares it. The stand-in
// executor fails every command with a transport error; tests replace it
// through cmd_execute_seam.h.
#pragma once

#include "octvc1/octvc1_pkt_api_rc.h"
#include "pkt_api_link.h"

typedef struct {
  tOCT_UINT32 ulCmdTimeoutMs;  // 0: the instance's default
  tPOCT_VOID pCmd;             // the command, network order
  tOCT_UINT32 ulMaxRspLength;  // size of pRsp
  tOCT_UINT32 ulRcvRspLength;  // out: the whole response length as received
  tPOCT_VOID pRsp;             // out: the first ulMaxRspLength bytes, network order
  tOCT_UINT32 ulRoundTripMs;   // out
  tOCT_UINT32 ulExtractTimeMs; // out
} tOCTVC1_PKT_API_CMD_EXECUTE_PARMS;

inline tOCT_UINT32 zlq_pending_sess_cmd_execute(tPOCTVC1_PKT_API_SESS, tOCTVC1_PKT_API_CMD_EXECUTE_PARMS*) {
  return cOCTVC1_PKT_API_RC_TRANSPORT_ERROR;
}
