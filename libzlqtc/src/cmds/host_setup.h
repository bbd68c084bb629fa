// A module's IP presence on the host's segment: default gateway, IP host,
// packet forwarder toward the host interface and the five voice profiles
// that terminations refer to. Built once at activation, after the Ethernet
// links are open; removed at deactivation. Both run without the module lock
// while nothing else uses the module.
#pragma once

#include "context/app_ctx.h"

// 0 when every step succeeded; -1 (logged) at the first failure, leaving what
// was already created in place and recorded in the context.
int Create_Host_A(tOCTVOCSAMPLES_APP_CTX* ctx);

// Closes forwarder, host and gateway in that order, skipping those that are
// none; -1 (logged) at the first failure, the rest left as they are.
int Destroy_Host_A(tOCTVOCSAMPLES_APP_CTX* ctx);
