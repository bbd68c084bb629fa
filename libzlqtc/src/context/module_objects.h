// The module objects a context names (links, gateway, IP host, forwarder):
// marked as naming nothing when none exists on the module, so that teardown
// closes only what was opened.
#pragma once

#include "context/app_ctx.h"

inline void zlq_forget_module_objects(tOCTVOCSAMPLES_APP_CTX* ctx) {
  for (tOCTVC1_HANDLE& link : ctx->ahEthLinks) zlq_set_handle_none(link);
  zlq_set_handle_none(ctx->hGateway);
  zlq_set_handle_none(ctx->hVocalloHost);
  zlq_set_handle_none(ctx->hForwarder);
}
