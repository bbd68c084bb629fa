// The packet API's receive under zlqtc_wait_for_event, as a replaceable
// pointer: tests swap it (zlq_tc_static only) to script the events a module
// sends.
#pragma once

#include <atomic>

#include "octvc1/octvc1_pkt_api.h"

using zlq_inst_recv_fn = tOCT_UINT32 (*)(tPOCTVC1_PKT_API_INST, tOCTVC1_PKT_API_INST_RECV_PARMS*);

extern std::atomic<zlq_inst_recv_fn> zlq_inst_recv;

// Test seam, in zlq_tc_static only: nullptr puts the packet API's own
// function back.
void zlq_set_inst_recv_for_test(zlq_inst_recv_fn fn);
