// What the H.248 layer asks of the convergence layer: binding its
// transport SAPs to the layer's SAPs, and the transport behind them.
#pragma once

#include "mgkit/gen.h"
#include "transport/transport.h"

namespace mgkit {

// Binds SAP spId; false when it is not configured.
bool hiBindSap(SpId spId);
void hiUnbindSap(SpId spId);
// The convergence layer forgets all its configuration and closes every
// socket (a new start, or the task's end).
void hiResetLayer();

// The sockets of the layer.
tpt::Transport& hiTransport();
// Opens a server's socket on the layer's SAP spec.sap; when it cannot,
// raises the layer's alarm with the cause and returns the errno.
int hiOpenServer(const tpt::ServerSpec& spec, tpt::TransportUser* user, tpt::Endpoint* bound);
// The alarm cause (LHI_CAUSE_...) of a socket's errno.
U16 hiSocketCause(int err);

}  // namespace mgkit
