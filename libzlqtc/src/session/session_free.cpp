// Session teardown, free by identity and free by owner tag.
#include "session/session_free.h"

#include "session/session_side.h"
#include "session/slot_alloc.h"
#include "zlqtc/zlqtc_session.h"

namespace {

// Each freed session brings a module that reported its capacity one step
// back towards taking sessions again.
void StepSessionLimit(tOCTVOCSAMPLES_APP_CTX& ctx) {
  const std::uint8_t limit = ctx.session_limit;
  if (limit == 0) return;
  ctx.session_limit = static_cast<std::uint8_t>(limit - 1);
  if (limit == 1) ZLQTC_INFO("[%s] Zelqora Transcoding Module Session Limit Removed\n", ctx.MacAddrStr);
}

}  // namespace

int __zlqtc_free_transcoding_session(tOCTVOCSAMPLES_APP_CTX* ctx, tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot) {
  if (ctx == nullptr || slot == nullptr) return 1;
  const std::uint32_t state = slot->init;
  if (state != kZlqSlotHeld && state != kZlqSlotSharedFreedOnce) {
    ZLQTC_ERROR("%s(): rtp_session destroy called with init %i \n", __func__, static_cast<int>(state));
    return 1;
  }
  const int result = zlq_destroy_session_sides(slot);
  if (!zlq_server_mode() && g_init.destroy_rtp != nullptr) {
    g_init.destroy_rtp(slot->cfg.usr_priv, slot->rtp_fd_a);
    g_init.destroy_rtp(slot->cfg.usr_priv, slot->rtp_fd_b);
  }
  // What the module did not close is forgotten: the slot and its ports are
  // free again either way.
  zlq_reset_rtp_session_ctx(slot);
  zlq_dec_app_ctx(ctx);
  StepSessionLimit(*ctx);
  return result;
}

int zlq_find_session(std::uint32_t session_id, tOCTVOCSAMPLES_APP_CTX** ctx,
                     tOCTVOCSAMPLES_APP_CTX_RTP_SESSION** slot) {
  if (ctx == nullptr || slot == nullptr) return -1;
  *ctx = nullptr;
  if (zlqtc_get_rtp_session_from_id(session_id, slot) != 0) return -1;
  // The owner is found by the identity rather than read from the slot, which
  // may be changing under another thread's lock.
  return zlqtc_get_app_session_from_id(session_id >> 16, ctx);
}

extern "C" int zlqtc_free_transcoding_session(zlqtc_codec_reply_t* reply) {
  if (reply == nullptr) return 1;
  const std::uint32_t id = reply->codec_rtp_session_idx;
  tOCTVOCSAMPLES_APP_CTX* ctx = nullptr;
  tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot = nullptr;
  if (zlq_find_session(id, &ctx, &slot) != 0) {
    ZLQTC_ERROR("%s(): no rtp_session for session id 0x%08X\n", __func__, id);
    return 1;
  }
  zlq::MutexLock guard(ctx->lock);
  switch (slot->init.load()) {
    case kZlqSlotHeld:
    case kZlqSlotSharedFreedOnce:
      return __zlqtc_free_transcoding_session(ctx, slot);
    case kZlqSlotShared:
      slot->init = kZlqSlotSharedFreedOnce;  // the other user still holds it
      return 0;
    default:
      return 1;  // freed by someone else since the lookup
  }
}

extern "C" int zlqtc_free_transcoding_sessions_by_tag(uint64_t tag) {
  if (tag == 0) return 1;
  for (tOCTVOCSAMPLES_APP_CTX* ctx = app_ctx_head; ctx != nullptr; ctx = ctx->next) {
    zlq::MutexLock guard(ctx->lock);
    for (std::uint32_t i = 1; i <= kZlqMaxSessions; ++i) {
      tOCTVOCSAMPLES_APP_CTX_RTP_SESSION& slot = ctx->rtp_session_idx[i];
      if (slot.init == kZlqSlotFree || slot.tag != tag) continue;
      slot.init = kZlqSlotHeld;
      ZLQTC_DEBUG("%s: Freeing Session based on tag %i\n", __func__, static_cast<int>(i));
      __zlqtc_free_transcoding_session(ctx, &slot);
    }
  }
  return 0;
}
