// Waiting for one event of a module on its packet-API instance. Takes no
// lock: the poll holds the module lock around it.
#pragma once

#include <cstdint>

#include "context/app_ctx.h"
#include "zlqtc/zlqtc_module_cmd.h"

// The same, also giving the number of event bytes that arrived in the
// buffer (never more than its size).
int zlq_wait_for_event_bytes(tOCTVOCSAMPLES_APP_CTX* ctx, void* payload, std::uint32_t payload_size,
                             std::uint32_t* event_id, std::uint32_t* received, std::uint32_t timeout_ms);
