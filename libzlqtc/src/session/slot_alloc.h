// Session slots on a chosen module: taking a slot and a module port per leg,
// with the application's host port and RTP endpoint for each leg, and giving
// a slot back. The caller holds the module's lock.
#pragma once

#include "context/app_ctx.h"

// Takes a free slot of ctx for a request that shares no live session: two
// module ports, the host defaults (written into the request), and outside
// server mode the application's create_rtp_port and create_rtp for leg A,
// then leg B. Fills both reply legs and returns the slot (state 1). On
// failure returns null with *reason set to the zlqtc_error_codes value (a
// request that did not pass zlq_verify_codec_req, `verified` false, 7; codec
// without profile 8 or 9, without payload type 10, create_rtp_port 11,
// create_rtp 12, no free slot or port 3); the slot, its module ports and
// whatever the application's callbacks made are given back.
tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* zlq_get_available_rtp_session_ctx(tOCTVOCSAMPLES_APP_CTX* ctx,
                                                                      zlqtc_codec_request_t* request,
                                                                      bool verified,
                                                                      zlqtc_codec_reply_t* reply, int* reason)
    REQUIRES(ctx->lock);

// Gives back both sides' module ports and marks the slot free; the lock of
// its module (slot->ctx) is held.
void zlq_reset_rtp_session_ctx(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot);
