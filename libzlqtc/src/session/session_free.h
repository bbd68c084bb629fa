// Ending sessions: the teardown of one slot, and finding a live session by
// its identity together with its module.
#pragma once

#include "context/app_ctx.h"

// Tears down a slot in state 1 or 3 with ctx's lock held: the module objects
// of both sides (every close is tried), the application's endpoints, the
// module ports, the slot and the module's session count, and a step of the
// module's session limit. 0 when done; -1 when the module failed to close
// something (the slot is freed all the same); 1 when the slot was in no
// state to tear down.
int __zlqtc_free_transcoding_session(tOCTVOCSAMPLES_APP_CTX* ctx, tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot)
    REQUIRES(ctx->lock);

// The module and slot a session identity names when the slot is live (read
// without the module lock: re-check the state once it is held); -1 when
// none.
int zlq_find_session(std::uint32_t session_id, tOCTVOCSAMPLES_APP_CTX** ctx,
                     tOCTVOCSAMPLES_APP_CTX_RTP_SESSION** slot);
