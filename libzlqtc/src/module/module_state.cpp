// Per-module lifecycle by id: readiness, reset, host creation and command
// link restore.

#include "cmds/host_setup.h"
#include "cmds/module_maint.h"
#include "context/app_ctx.h"
#include "context/module_objects.h"
#include "zlqtc/zlqtc_modules.h"

extern "C" {

int zlqtc_is_module_active(uint16_t module_idx) {
  const tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  if (ctx == nullptr) return -1;
  return ctx->host_ready != 0 && ctx->fatal == 0 ? 0 : -1;
}

int zlqtc_module_reset(uint16_t module_idx) {
  tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  if (ctx == nullptr) return -1;
  // Under the module lock: a create, free or poll on this module finishes
  // first, and none starts on a module that is going away.
  zlq::MutexLock guard(ctx->lock);
  ctx->host_ready = 0;
  ctx->cpu_limit = 0;
  ctx->session_limit = 0;
  const int rc = zlqtc_reset(ctx);
  // The restarted module has forgotten every object.
  if (rc == 0) zlq_forget_module_objects(ctx);
  return rc;
}

int zlqtc_module_create_host(uint16_t module_idx) {
  tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  if (ctx == nullptr) return -1;
  if (ctx->host_ready != 0) {
    // Its sessions run on the host it has: a second one would overwrite the
    // handles of live objects.
    ZLQTC_ERROR("%s: Error: module %i is ready, its host already exists\n", ctx->MacAddrStr,
                static_cast<int>(ctx->idx));
    return -1;
  }
  // What an earlier set-up that failed half-way left open is closed first;
  // if it cannot be, its handles are kept and nothing new is opened.
  if (Destroy_Host_A(ctx) != 0 || zlqtc_close_eth_links(ctx) != 0) return -1;
  if (zlqtc_open_eth_links(ctx) != 0) return -1;
  return Create_Host_A(ctx) == 0 ? 0 : -1;
}

int zlqtc_module_restore_session(uint16_t module_idx) {
  tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  if (ctx == nullptr) return -1;
  zlq::MutexLock guard(ctx->lock);  // the link is replaced under the session road
  if (zlqtc_restore_session(ctx) != 0) return -1;
  return zlqtc_cleanup_resources(ctx);
}

}  // extern "C"
