// Which module serves a new session: the request check, the round-robin walk
// over ready modules that keeps the chosen module's lock, and the sharing of
// a live session with a request for its reverse direction.
#pragma once

#include <mutex>

#include "context/app_ctx.h"

// 0 when the request may be served, -1 otherwise (logged). A create checks
// its request once, before it chooses a module.
int zlq_verify_codec_req(const zlqtc_codec_request_t* request);

// The live slot of ctx whose codec pair mirrors a request that passed
// zlq_verify_codec_req, moved to the shared state, or null. Outside server
// mode only; the caller holds ctx's lock.
tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* zlqtc_get_existing_transcode_pair(tOCTVOCSAMPLES_APP_CTX* ctx,
                                                                      const zlqtc_codec_request_t* request)
    REQUIRES(ctx->lock);

// The outcome of module choice. While `lock` owns it, the chosen module's
// lock is held; it is released when this goes out of scope. The analysis
// does not follow a lock handed over so: its holder asserts it
// (ctx->lock.AssertHeld()).
struct ZlqChosenModule {
  tOCTVOCSAMPLES_APP_CTX* ctx = nullptr;
  tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* existing = nullptr;  // shared slot, or null for a new session
  std::unique_lock<zlq::Mutex> lock;
};

// Walks the modules round robin from the cursor, skipping those not ready,
// fatal, CPU-busy, at their session limit or full, and those other than
// start_module when it is non-zero; a request that passed its check
// (verified) may share a live session of a module, even a full one. Returns
// 0 with `chosen` filled and its lock held, or ZLTC_ERROR_ALL_CHANNELS_BUSY
// with nothing held. Module locks are taken one at a time, never two
// together.
int zlq_get_host_ready_app_ctx_lock_check_existing(ZlqChosenModule* chosen,
                                                   const zlqtc_codec_request_t* request, bool verified,
                                                   int start_module);
