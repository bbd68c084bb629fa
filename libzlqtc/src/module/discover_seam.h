// The packet API's local adapter query under discovery, as a replaceable
// pointer: tests swap it (zlq_tc_static only) to present adapters no host
// interface can have.
#pragma once

#include <atomic>

#include "octvc1/octvc1_pkt_api.h"

using zlq_local_mac_query_fn = tOCT_UINT32 (*)(tOCTVC1_PKT_API_SYSTEM_GET_MAC_ADDR_PARMS*);

extern std::atomic<zlq_local_mac_query_fn> zlq_local_mac_query;

// Test seam, in zlq_tc_static only: nullptr puts the packet API's own
// function back.
void zlq_set_local_mac_query_for_test(zlq_local_mac_query_fn fn);
