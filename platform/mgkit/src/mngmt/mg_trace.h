// Traces of the H.248 layer's PDUs. Off until the layer's manager switches
// them on (control of STGEN, subaction SATRC); then every message the wire
// sends or receives reaches the manager with its bytes, as the layer's
// trace indication.
#pragma once

#include <cstddef>
#include <functional>

#include "mgkit/lmg.h"

namespace mgkit {

// Follows the layer's trace setting (under its management lock).
void mgSetTracing(bool on);

// The trace of one PDU (LMG_TRC_EVT_MGCP_TX or _RX) through server srvId,
// to or from peer, for the wire to raise once its lock is released: empty
// while traces are off, at the cost of one load per PDU.
std::function<void()> mgTraceOf(U16 evnt, U16 srvId, const MgGcpEntCfg& peer, const U8* data,
                                std::size_t len);

// The trace indication with trc and its bytes, on the manager post while
// traces are on.
S16 mgRaiseTrace(const MgTrc& trc, const Data* bytes, MsgLen len);

}  // namespace mgkit
