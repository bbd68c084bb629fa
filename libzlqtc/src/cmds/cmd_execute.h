// Execution of OCTVC1 commands on a module: the one function every command
// of the library goes through (it keeps the module's round-trip figures and
// its session-limit and fatal flags), the typed form that senders use, and
// the MAC text of the library.
//
// Convention of every sender: copy the command's default image, set its
// fields, then zlq_execute(ctx, cmd, rsp): the command is converted to
// network order on a copy, executed, and on success the response is checked
// for length and converted back to host order. A failure is logged by the
// sender with its own message ("rc = 0x%08x (%s)").
#pragma once

#include "context/app_ctx.h"
#include "octvc1/octvc1_msg.hpp"
#include "octvc1/octvc1_pkt_api.h"
#include "octvc1/octvc1_rc.h"
#include "zlqtc/zlqtc_module_cmd.h"

// zlqtc_octpktapi_cmd_execute with rsp_size bytes of response expected: a
// success whose response is shorter is logged and turned into
// cOCTVC1_PKT_API_RC_TRANSPORT_ERROR, so no sender reads past what arrived.
tOCT_UINT32 zlq_execute_checked(tOCTVOCSAMPLES_APP_CTX* ctx, void* cmd_net, void* rsp, tOCT_UINT32 rsp_size,
                                tOCT_UINT32 timeout_ms);

// Executes cmd (host order, left unchanged) and, on success, leaves the whole
// response in rsp in host order. On failure rsp holds nothing to read.
template <class Cmd>
tOCT_UINT32 zlq_execute(tOCTVOCSAMPLES_APP_CTX* ctx, const Cmd& cmd,
                        typename octvc1::MsgTraits<Cmd>::Response& rsp, tOCT_UINT32 timeout_ms = 0) {
  Cmd wire = cmd;
  octvc1::HostToNet(wire);
  rsp = {};
  const tOCT_UINT32 rc = zlq_execute_checked(ctx, &wire, &rsp, sizeof rsp, timeout_ms);
  if (rc == cOCTVC1_RC_OK) octvc1::NetToHost(rsp);
  return rc;
}
