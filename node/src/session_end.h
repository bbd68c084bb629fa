// How a session's local side ends: each leg's handle gets exactly one
// ending call, and the last user's free asks the server first.
#ifndef ZLQTC_NODE_SESSION_END_H
#define ZLQTC_NODE_SESSION_END_H

#include "zlqtc/zlqtc_node.h"

namespace zlqtc_node {

// What a leg holds: nothing, a reserved host port, or a created endpoint.
enum class Leg { none, port, endpoint };

// destroy_rtp for an endpoint; release_rtp_port (when configured) for a
// nonzero port; leg a's handle is tx_fd, leg b's rx_fd.
void end_legs(const zlqtc_rtp_session_t& slot, Leg a, Leg b);

// The last user lets go: the server frees the session unless it died with
// its connection, then the legs end whatever the server said. Returns 0,
// -1 for a failed exchange, or the server's result.
int free_on_server(const zlqtc_rtp_session_t& slot, const zlqtc_codec_reply_t& reply, Leg a, Leg b);

}  // namespace zlqtc_node

#endif
