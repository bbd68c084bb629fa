// Module choice: request check, round-robin walk, reverse-direction sharing.
#include "session/module_choice.h"

#include "codec/codec_map.h"

namespace {

// Checks a transcoding request and picks the module that will serve it. The walk starts at the
// shared cursor g_cur_app, locks one candidate at a time and asks TakesRequest, which looks first
// for a held session in the reverse direction and then for room under the session count. On
// success the cursor moves past the module taken, and the caller receives that module with its
// lock still held. The request check runs separately; its result arrives as `verified` and only
// decides whether sharing is tried.
bool CodecIdInRange(std::uint32_t codec_id) {
  return codec_id > ZLQTC_CODEC_MIN_ID && codec_id < ZLQTC_CODEC_MAX_ID;
}

bool AcceptsSessions(const tOCTVOCSAMPLES_APP_CTX& ctx) {
  return ctx.host_ready != 0 && ctx.fatal == 0 && ctx.cpu_limit == 0 && ctx.session_limit == 0;
}

void SetCursor(tOCTVOCSAMPLES_APP_CTX* ctx) {
  zlq::MutexLock guard(g_zlqtc_lock);
  g_cur_app = ctx;
}

// Tries one module with its lock held; true when it takes the request.
bool TakesRequest(tOCTVOCSAMPLES_APP_CTX* ctx, const zlqtc_codec_request_t* request, bool verified,
                  tOCTVOCSAMPLES_APP_CTX_RTP_SESSION** existing) REQUIRES(ctx->lock) {
  // A module that fails this test is passed over even for sharing, whereas a full session count
  // further down blocks only new sessions.
  if (!AcceptsSessions(*ctx)) return false;
  ZLQTC_DEBUG("%s: Creating Session \n", ctx->MacAddrStr);
  if (!zlq_server_mode() && verified) {
    *existing = zlqtc_get_existing_transcode_pair(ctx, request);
    if (*existing != nullptr) return true;  // sharing costs no new slot, even on a full module
  }
  const std::uint32_t count = ctx->current_sessions;
  if (count < kZlqMaxSessions) return true;
  ZLQTC_DEBUG("%s(): Error AppCtx session maxed out %i get another one\n",
              "zlq_get_host_ready_app_ctx_lock_check_existing", static_cast<int>(count));
  return false;
}

}  // namespace

int zlq_verify_codec_req(const zlqtc_codec_request_t* request) {
  if (request == nullptr) return -1;
  if (!zlq_server_mode() && request->usr_priv == nullptr) {
    ZLQTC_ERROR("%s() Error invalid user priv pointer NULL\n", __func__);
    return -1;
  }
  // Both bounds are exclusive, so an ID equal to ZLQTC_CODEC_MIN_ID or ZLQTC_CODEC_MAX_ID is
  // refused.
  if (!CodecIdInRange(request->a.codec_id)) {
    ZLQTC_ERROR("Error invalid A: CodecID %i (Max=%i Min=%i)\n", static_cast<int>(request->a.codec_id),
                ZLQTC_CODEC_MAX_ID, ZLQTC_CODEC_MIN_ID);
    return -1;
  }
  if (!CodecIdInRange(request->b.codec_id)) {
    ZLQTC_ERROR("Error invalid B: CodecID %i (Max=%i Min=%i)\n", static_cast<int>(request->b.codec_id),
                ZLQTC_CODEC_MAX_ID, ZLQTC_CODEC_MIN_ID);
    return -1;
  }
  // 20 passes and 25 is refused; 0 also passes, since its remainder is 0.
  if (request->a.ms % 10 != 0) {
    ZLQTC_ERROR("Error invalid A ms value %i - must be multiple of 10\n", static_cast<int>(request->a.ms));
    return -1;
  }
  if (request->b.ms % 10 != 0) {
    ZLQTC_ERROR("Error invalid B ms value %i - must be multiple of 10\n", static_cast<int>(request->b.ms));
    return -1;
  }
  return 0;
}

tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* zlqtc_get_existing_transcode_pair(tOCTVOCSAMPLES_APP_CTX* ctx,
                                                                      const zlqtc_codec_request_t* request) {
  if (ctx == nullptr || request == nullptr) return nullptr;
  if (zlq_map_codecid_to_profile_index(&request->a) < 0) {
    ZLQTC_ERROR("Error: %s failed on zlq_map_codecid_to_profile_index a \n", __func__);
    return nullptr;
  }
  if (zlq_map_codecid_to_profile_index(&request->b) < 0) {
    ZLQTC_ERROR("Error: %s failed on zlq_map_codecid_to_profile_index b \n", __func__);
    return nullptr;
  }
  for (std::uint32_t i = 1; i <= kZlqMaxSessions; ++i) {
    tOCTVOCSAMPLES_APP_CTX_RTP_SESSION& slot = ctx->rtp_session_idx[i];
    // Only a slot with a single user qualifies: one already shared, or shared and freed once, is
    // skipped, so a third request gets no share of it.
    if (slot.init != kZlqSlotHeld) continue;
    ZLQTC_DEBUG("Testing Session existing Idx=%i CodecID-A:%s=%s CodecID-B:%s=%s\n", static_cast<int>(i),
                ZLQTC_CODEC_ID_DECODE(slot.rtp_a.codec_id), ZLQTC_CODEC_ID_DECODE(request->b.codec_id),
                ZLQTC_CODEC_ID_DECODE(slot.rtp_b.codec_id), ZLQTC_CODEC_ID_DECODE(request->a.codec_id));
    // A stored pair of codec X at 20 ms and codec Y at 30 ms matches a request for Y at 30 ms on A
    // and X at 20 ms on B; a differing ms on either side rules it out.
    if (slot.rtp_a.codec_id == request->b.codec_id && slot.rtp_b.codec_id == request->a.codec_id &&
        slot.rtp_a.ms == request->b.ms && slot.rtp_b.ms == request->a.ms) {
      ZLQTC_DEBUG("Got existing Idx=%i CodecID-A=%s CodecID-B=%s\n", static_cast<int>(i),
                  ZLQTC_CODEC_ID_DECODE(slot.rtp_a.codec_id), ZLQTC_CODEC_ID_DECODE(slot.rtp_b.codec_id));
      // From here two frees by reply are needed: the first only marks the slot as freed once, the
      // second tears it down.
      slot.init = kZlqSlotShared;
      return &slot;
    }
  }
  return nullptr;
}

int zlq_get_host_ready_app_ctx_lock_check_existing(ZlqChosenModule* chosen,
                                                   const zlqtc_codec_request_t* request, bool verified,
                                                   int start_module) {
  if (chosen == nullptr) return ZLTC_ERROR_ALL_CHANNELS_BUSY;
  *chosen = ZlqChosenModule{};
  tOCTVOCSAMPLES_APP_CTX* start = nullptr;
  {
    // This lock is dropped before any module lock is taken, because SetCursor takes it with a
    // module lock held; nesting them the other way round here could deadlock.
    zlq::MutexLock guard(g_zlqtc_lock);
    start = g_cur_app != nullptr ? g_cur_app : app_ctx_head;
  }
  if (start == nullptr) return ZLTC_ERROR_ALL_CHANNELS_BUSY;

  tOCTVOCSAMPLES_APP_CTX* ctx = start;
  do {
    if (start_module == 0 || static_cast<int>(ctx->idx) == start_module) {
      std::unique_lock<zlq::Mutex> lock(ctx->lock);
      ctx->lock.AssertHeld();  // taken inside std::unique_lock, where the analysis does not look
      tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* existing = nullptr;
      if (TakesRequest(ctx, request, verified, &existing)) {
        SetCursor(zlq_get_next_app_dev(ctx));  // module lock first, then the cursor's
        ZLQTC_DEBUG("%s(): AppCtx session get %i\n", __func__,
                    static_cast<int>(ctx->current_sessions.load()));
        chosen->ctx = ctx;
        chosen->existing = existing;
        // Moving the lock out keeps the module locked past the return, so no other holder of that
        // lock can change its slots before the caller has used the choice.
        chosen->lock = std::move(lock);
        return 0;
      }
    }  // a module not taken is unlocked before the next is tried
    ctx = zlq_get_next_app_dev(ctx);
  } while (ctx != start);
  SetCursor(start);
  return ZLTC_ERROR_ALL_CHANNELS_BUSY;
}
