// Deactivation: every detected module is torn down and its context freed,
// whatever state it reached, so that a new detection starts from nothing.
#include "cmds/host_setup.h"
#include "cmds/module_maint.h"
#include "context/module_link.h"
#include "zlqtc/zlqtc_modules.h"

namespace {

// Teardown steps report their own failures; none stops the next.
void TearDown(tOCTVOCSAMPLES_APP_CTX* ctx) {
  Destroy_Host_A(ctx);
  zlqtc_close_eth_links(ctx);
  ZLQTC_DEBUG("Cleanup on App idx=%i\n", static_cast<int>(ctx->idx));
  zlqtc_cleanup_resources(ctx);
  zlq_close_module_link(ctx);
}

}  // namespace

extern "C" int zlqtc_deactivate_modules(void) {
  while (app_ctx_head != nullptr) {
    tOCTVOCSAMPLES_APP_CTX* ctx = app_ctx_head;
    TearDown(ctx);
    zlq_free_and_dequeue_app_ctx(ctx);
  }
  if (g_init_cnt > 0) --g_init_cnt;
  return 0;
}
