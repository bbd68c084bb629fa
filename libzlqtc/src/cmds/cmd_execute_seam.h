// The packet API's command execution under zlqtc_octpktapi_cmd_execute, as
// a replaceable pointer: tests swap it (zlq_tc_static only) to record the
// commands sent and script the module's answers.
#pragma once

#include <atomic>

#include "octvc1/octvc1_pkt_api.h"

using zlq_sess_cmd_execute_fn = tOCT_UINT32 (*)(tPOCTVC1_PKT_API_SESS, tOCTVC1_PKT_API_CMD_EXECUTE_PARMS*);

extern std::atomic<zlq_sess_cmd_execute_fn> zlq_sess_cmd_execute;

// Test seam, in zlq_tc_static only: nullptr puts the packet API's own
// function back.
void zlq_set_sess_cmd_execute_for_test(zlq_sess_cmd_execute_fn fn);
