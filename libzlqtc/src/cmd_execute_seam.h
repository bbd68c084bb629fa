// Test-only: swaps the packet API's command execution under
// zlqtc_octpktapi_cmd_execute, so that tests can record the commands sent
// and script the module's answers.
#pragma once

#include "octvc1/octvc1_pkt_api.h"

using zlq_sess_cmd_execute_fn = tOCT_UINT32 (*)(tPOCTVC1_PKT_API_SESS, tOCTVC1_PKT_API_CMD_EXECUTE_PARMS*);

// nullptr puts the packet API's own function back.
void zlq_set_sess_cmd_execute_for_test(zlq_sess_cmd_execute_fn fn);
