// A module context's command link (PktApiInfo): opened between the host
// adapter's and the module's MACs kept in the context, and closed.
#pragma once

#include "app_ctx.h"

// 0, or the failing step's code with PktApiInfo empty again.
tOCT_UINT32 zlq_open_module_link(tOCTVOCSAMPLES_APP_CTX* ctx);

// Closes whatever is open; a failure is logged and its code returned.
tOCT_UINT32 zlq_close_module_link(tOCTVOCSAMPLES_APP_CTX* ctx);
