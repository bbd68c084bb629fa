// A module context just pushed on the module list, taken off it and freed
// again unless the caller keeps it.
#pragma once

#include "context/app_ctx.h"

class ZlqListedCtx {
 public:
  // -1 when memory is exhausted (nothing listed).
  int Allocate() { return zlq_alloc_and_queue_app_ctx(&ctx_); }
  ~ZlqListedCtx() {
    if (ctx_ != nullptr) zlq_free_and_dequeue_app_ctx(ctx_);
  }
  ZlqListedCtx() = default;
  ZlqListedCtx(const ZlqListedCtx&) = delete;
  ZlqListedCtx& operator=(const ZlqListedCtx&) = delete;

  tOCTVOCSAMPLES_APP_CTX* get() const { return ctx_; }
  tOCTVOCSAMPLES_APP_CTX* operator->() const { return ctx_; }
  // Leaves the context on the list for good.
  void Keep() { ctx_ = nullptr; }

 private:
  tOCTVOCSAMPLES_APP_CTX* ctx_ = nullptr;
};
