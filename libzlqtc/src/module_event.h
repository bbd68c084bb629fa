// Waiting for one event of a module on its packet-API instance. Takes no
// lock: the poll holds the module lock around it.
#pragma once

#include <cstdint>

#include "app_ctx.h"

extern "C" {

// Waits up to f_ulTimeoutMs (0: look once) for one event. 0 with the event
// id in *event_id and the event, header first and in network order, in
// abyPayload, the unused rest of the buffer zeroed;
// cOCTVC1_PKT_API_RC_TIMEOUT (not logged) when none is pending; -1 (logged)
// on any other failure.
int zlqtc_wait_for_event(tOCTVOCSAMPLES_APP_CTX* AppCtx, void* abyPayload, unsigned int abyPayload_size,
                         unsigned int* event_id, unsigned int f_ulTimeoutMs);

}  // extern "C"

// The same, also giving the number of event bytes that arrived in the
// buffer (never more than its size).
int zlq_wait_for_event_bytes(tOCTVOCSAMPLES_APP_CTX* ctx, void* payload, std::uint32_t payload_size,
                             std::uint32_t* event_id, std::uint32_t* received, std::uint32_t timeout_ms);
