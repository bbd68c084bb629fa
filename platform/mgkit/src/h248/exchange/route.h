// What the exchange gives the transaction layer to keep: the way a message
// came (answers go back there: the same server and address, or the same
// TCP connection) and the bytes a transaction was sent as.
#pragma once

#include <string>

#include "convergence/transport/transport.h"
#include "h248/txn/txn_layer.h"

namespace mgkit::exchange {

struct Route : txn::Via {
  Route(tpt::ServerKey s, tpt::ConnId c, const tpt::Endpoint& f) : server(s), conn(c), from(f) {}
  tpt::ServerKey server;
  tpt::ConnId conn;  // tpt::kNoConn for a datagram
  tpt::Endpoint from;
};

struct Encoded : txn::WireCopy {
  explicit Encoded(std::string b) : bytes(std::move(b)) {}
  std::string bytes;
};

}  // namespace mgkit::exchange
