// Closing a connection whose peer may still be sending. A close with input
// unread resets the connection, and the reset can wipe out the last answer
// before the peer reads it (RFC 9112, 9.6): where the runtime would shut
// both directions down, only the sending side is, and what the peer still
// sends is read and dropped until it closes too, for a short while and a
// bounded number of bytes. The connection's sessions end first: a client
// that has seen the end may at once create again in their place.
#pragma once

#include "stdsoap2.h"

namespace zlqsrv {

struct LingeringClose {
  int (*shutdown)(struct soap*, SOAP_SOCKET, int) = nullptr;  // the socket-shutdown hook below
};

// Puts the lingering in front of the context's socket-shutdown hook. Its
// state lives in the context's Connection.
void LingerOnClose(struct soap* soap, LingeringClose& lingering);

}  // namespace zlqsrv
