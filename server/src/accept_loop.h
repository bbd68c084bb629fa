// The listener's accept loop: every accepted connection goes to a worker of
// its own; failures that concern one connection are waited out, not fatal.
#pragma once

struct soap;

namespace zlqsrv {

// True for an accept error after which the listening socket still serves:
// a moment without descriptors or memory, a peer that gave up, or a network
// error that Linux reports on accept for the connection it concerns.
bool TransientAcceptError(int error);

// Makes the context a connection's worker serves (soap_copy in the server).
using CopyContext = struct soap* (*)(const struct soap* listener);

// Accepts on the bound listener until accept fails for good (-1) or times
// out (0); returns that status. Each connection's context comes from copy.
int AcceptConnections(struct soap& listener, CopyContext copy);

}  // namespace zlqsrv
