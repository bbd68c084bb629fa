// What the session table knows beyond its exported slots: the connection
// each slot's session was made on.
#ifndef ZLQTC_NODE_SESSION_TABLE_H
#define ZLQTC_NODE_SESSION_TABLE_H

#include <cstdint>

#include "zlqtc/zlqtc_node.h"

namespace zlqtc_node {

// Records that the slot's session lives on connection number `connection`.
void slot_bind_connection(const zlqtc_rtp_session_t* slot, uint32_t connection);
// True while the connection the slot's session was made on is still up.
bool slot_alive(const zlqtc_rtp_session_t* slot);

}  // namespace zlqtc_node

#endif
