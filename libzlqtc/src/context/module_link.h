// A module context's command link (PktApiInfo): the packet-API instance,
// connection and session through which every command to the module goes,
// opened between the host adapter's and the module's MACs kept in the
// context, and closed.
#pragma once

#include "context/app_ctx.h"

// 0, or the failing step's code with PktApiInfo empty again. A link still
// recorded in the context is refused (cOCTVC1_PKT_API_RC_BAD_PARAM).
tOCT_UINT32 zlq_open_module_link(tOCTVOCSAMPLES_APP_CTX* ctx);

// Closes whatever is open; a failure is logged and its code returned.
// Either way nothing is left open unless the record still names it.
tOCT_UINT32 zlq_close_module_link(tOCTVOCSAMPLES_APP_CTX* ctx);

// Closes a link record in order; when that stops half-way, the instance is
// terminated by force (its connections and sessions with it) and freed, so
// that no instance, socket or memory outlives the record. Returns the
// orderly close's code; the record is empty unless even the forced
// termination failed.
tOCT_UINT32 zlq_close_link_record(tOCTVOCSAMPLES_PKT_API_INFO* info);
