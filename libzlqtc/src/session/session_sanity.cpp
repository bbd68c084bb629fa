// The check that every session has been freed: counts and slots of every
// module, read without locks.
#include "context/app_ctx.h"
#include "zlqtc/zlqtc_session.h"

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
      if (ctx->rtp_session_idx[i].init == kZlqSlotFree) continue;
      ZLQTC_ERROR("%s(): [%s] AppCtx (idx=%i) - Rtp Session %i Active\n", __func__, ctx->MacAddrStr,
                  static_cast<int>(ctx->idx), static_cast<int>(i));
      ++left;
    }
  }
  return left;
}
