// What the exchange gives the transaction layer to keep: the way a message
// came (answers go back there: the same server and address, or the same
// TCP connection), the bytes a transaction was sent as, and a peer's
// request held back from the application.
#pragma once

#include <string>

#include "convergence/transport/transport.h"
#include "h248/txn/txn_layer.h"
#include "mgkit/mgco_utl.h"

namespace mgkit::exchange {

struct Route : txn::Via {
  Route(tpt::ServerKey s, tpt::ConnId c, const tpt::Endpoint& f) : server(s), conn(c), from(f) {}
  tpt::ServerKey server;
  tpt::ConnId conn;  // tpt::kNoConn for a datagram
  tpt::Endpoint from;
};

struct Encoded : txn::WireCopy {
  explicit Encoded(std::string b) : bytes(std::move(b)) {}
  std::size_t size() const override { return bytes.size(); }
  std::string bytes;
};

// A message of the one request, freed with it unless it went up.
struct HeldRequest : txn::Held {
  explicit HeldRequest(MgMgcoMsg* m) : msg(m) {}
  ~HeldRequest() override { mgUtlDelMgMgcoMsg(msg); }
  HeldRequest(const HeldRequest&) = delete;
  HeldRequest& operator=(const HeldRequest&) = delete;
  MgMgcoMsg* msg;
};

}  // namespace mgkit::exchange
