// Connection and session work shared by the public calls, initialisation,
// termination and the receiver.
#pragma once

#include <cstdint>

#include "pkt_api_records.h"

namespace octvc1 {

// Fills a free slot (and its routing header) for `remote_mac`, bridged
// through `bridge` when not null. Caller holds the instance lock.
void PktApiCnctPrepare(tPKTAPI_CNCT_INF* cnct, tPKTAPI_CNCT_INF* bridge, const uint8_t remote_mac[6],
                       tPOCT_VOID transport_remote_context, tPOCT_VOID user_context);

// Closes a connection (its sessions too when `force`); the public close and
// termination both use it.
uint32_t PktApiCnctClose(tPKTAPI_CNCT_INF* cnct, bool force);

uint32_t PktApiSessClose(tPKTAPI_SESS_INF* sess);
// The same with the connection lock already held and the session open.
void PktApiSessCloseLocked(tPKTAPI_SESS_INF* sess);

// The open connection a frame from `device_mac` belongs to: the first slot
// with that remote MAC, else the discovery connection while a discovery
// runs, else none. Free slots never match. Caller holds the instance lock.
tPKTAPI_CNCT_INF* PktApiCnctFind(tPKTAPI_INST_INF* inst, const uint8_t device_mac[6]);

// On the built-in raw transport, narrows the socket filter to the sources of
// the open connections, or widens it to every source while a discovery runs
// or no connection is open; other transports are left alone. Caller holds
// the instance lock.
void PktApiInstFollowConnections(tPKTAPI_INST_INF* inst);

}  // namespace octvc1
