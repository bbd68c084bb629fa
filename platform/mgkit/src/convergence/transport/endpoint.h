// A transport address (IPv4 or IPv6 with a port) as the sockets take it,
// and its conversions from and to the kit's address records.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <optional>
#include <string>

#include "mgkit/lmg_types.h"

namespace mgkit::tpt {

struct Endpoint {
  sockaddr_storage addr{};
  socklen_t len = 0;  // 0: no address

  int family() const { return addr.ss_family; }
  U16 port() const;
  const sockaddr* sa() const { return reinterpret_cast<const sockaddr*>(&addr); }
  sockaddr* sa() { return reinterpret_cast<sockaddr*>(&addr); }
};

// Same address, whatever the ports.
bool sameHost(const Endpoint& a, const Endpoint& b);
// Same address, port and IPv6 scope: a datagram's way back is the same.
bool sameEndpoint(const Endpoint& a, const Endpoint& b);

// Port in host order. Nothing for an address type the record does not name.
std::optional<Endpoint> endpointOf(const CmTptAddr& tpt);
std::optional<Endpoint> endpointOf(const CmNetAddr& net, U16 port);
CmTptAddr tptAddrOf(const Endpoint& ep);
// The same address with another port.
Endpoint withPort(const Endpoint& ep, U16 port);

// "[a.b.c.d]:port" or "[v6]:port": the form of an address MID.
std::string addressText(const Endpoint& ep);
// "[a.b.c.d]" or "[v6]": the host alone.
std::string hostText(const Endpoint& ep);

}  // namespace mgkit::tpt
