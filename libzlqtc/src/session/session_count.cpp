// Per-module session count and command round-trip figures, and the check
// that every session has been freed (counts and slots of every module, read
// without locks).
#include "context/app_ctx.h"
#include "zlqtc/zlqtc_session.h"

int zlq_inc_app_ctx(tOCTVOCSAMPLES_APP_CTX* ctx) {
  if (ctx == nullptr) {
    ZLQTC_ERROR("%s() AppCtx is null!\n", __func__);
    return 1;
  }
  // Module choice admits a new session only below 480, so this limit is a
  // safety net and never the one that stops a creation.
  const std::uint32_t count = ctx->current_sessions.load();
  if (count > kZlqMaxSessions) {
    ZLQTC_INFO("%s() AppCtx (%s) Max Session Reached %i!\n", __func__, ctx->MacAddrStr,
               static_cast<int>(count));
    return 1;
  }
  ctx->current_sessions.store(count + 1);
  ZLQTC_DEBUG("%s(): AppCtx session inc %i\n", __func__, static_cast<int>(count + 1));
  return 0;
}

int zlq_dec_app_ctx(tOCTVOCSAMPLES_APP_CTX* ctx) {
  if (ctx == nullptr) {
    ZLQTC_ERROR("%s() AppCtx is null!\n", __func__);
    return 1;
  }
  const std::uint32_t count = ctx->current_sessions.load();
  if (count == 0) {
    ZLQTC_ERROR("zlq_dec_app_ctx called with current_sessions=%i\n", static_cast<int>(count));
    return 1;
  }
  ZLQTC_DEBUG("%s(): AppCtx session put %i\n", __func__, static_cast<int>(count));
  ctx->current_sessions.store(count - 1);
  return 0;
}

bool zlq_note_exec_time(tOCTVOCSAMPLES_APP_CTX* ctx, std::uint32_t round_trip_ms) {
  if (ctx == nullptr) return false;
  ctx->current_exec_time.store(round_trip_ms);
  // Commands of one module run on several threads; only one of them may win
  // a new maximum.
  std::uint32_t seen = ctx->max_exec_time.load();
  while (round_trip_ms > seen) {
    if (ctx->max_exec_time.compare_exchange_weak(seen, round_trip_ms)) return true;
  }
  return false;
}

extern "C" int zlqtc_all_free_sanity_check(void) {
  int left = 0;
  for (const tOCTVOCSAMPLES_APP_CTX* ctx = app_ctx_head; ctx != nullptr; ctx = ctx->next) {
    const std::uint32_t count = ctx->current_sessions;
    if (count != 0) {
      ZLQTC_DEBUG("%s(): [%s] AppCtx %i - Current Sessions = %i\n", __func__, ctx->MacAddrStr,
                  static_cast<int>(ctx->idx), static_cast<int>(count));
      ++left;
    }
    for (std::uint32_t i = 1; i <= kZlqMaxSessions; ++i) {
      if (zlq_slot_unlocked(*ctx, i).init == kZlqSlotFree) continue;
      ZLQTC_ERROR("%s(): [%s] AppCtx (idx=%i) - Rtp Session %i Active\n", __func__, ctx->MacAddrStr,
                  static_cast<int>(ctx->idx), static_cast<int>(i));
      ++left;
    }
  }
  return left;
}
