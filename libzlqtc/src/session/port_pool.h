// A module's pool of UDP ports: 2000 offsets from its base_udp_port, handed
// out two apart (a port P carries RTP, P + 1 its RTCP). The caller holds the
// module's lock. Messages of the pool go to the standard error stream.
#pragma once

#include "context/app_ctx.h"

// The next free port after the last one handed out, or -1 when none is free.
int zlq_get_next_vocallo_port(tOCTVOCSAMPLES_APP_CTX* ctx) REQUIRES(ctx->lock);

// Gives a port back: 0, or -1 when it is outside the module's block or
// already free.
int zlq_free_vocallo_port(tOCTVOCSAMPLES_APP_CTX* ctx, std::uint32_t port) REQUIRES(ctx->lock);
