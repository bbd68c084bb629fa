// What the modules do with a frame from the wire: answer the discovery
// broadcast from every cabled port, check each session's transaction order,
// apply injected faults, run the command and send its response.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state.h"

namespace dspsim {

class Outbox;

// Never fails: a frame it cannot read is counted and ignored. With an
// outbox, the answers are queued there instead of sent (delayed answers and
// events still go out through state.send).
void HandleFrame(State& state, const uint8_t* frame, size_t len, Outbox* outbox = nullptr);

// Sends a control message (network order, header included) from a module
// port to a host MAC.
bool SendControlMessage(State& state, const Mac& to, const Mac& from, const uint8_t* msg, size_t len);

}  // namespace dspsim
