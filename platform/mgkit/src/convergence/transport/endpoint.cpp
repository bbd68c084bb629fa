// Transport addresses between the kit's records and the sockets.
#include "convergence/transport/endpoint.h"

#include <arpa/inet.h>

#include <cstring>

namespace mgkit::tpt {

namespace {

// Converts addresses between the kit's records and the socket structures, and compares and prints
// them. Records hold ports and IPv4 addresses in host order while an Endpoint holds them in
// network order, so each conversion swaps them on the way. IPv6 addresses are plain bytes and are
// copied unchanged. The family stored in the Endpoint decides how its storage is read.
Endpoint ipv4(U32 address, U16 port) {
  Endpoint ep;
  auto* in = reinterpret_cast<sockaddr_in*>(&ep.addr);
  in->sin_family = AF_INET;
  in->sin_addr.s_addr = htonl(address);  // the records hold the first octet in the top byte
  in->sin_port = htons(port);
  ep.len = sizeof(sockaddr_in);
  return ep;
}

// Taking the array by reference keeps sizeof address at 16; a pointer parameter would copy only a
// pointer's size. The scope id stays 0.
Endpoint ipv6(const U8 (&address)[16], U16 port) {
  Endpoint ep;
  auto* in6 = reinterpret_cast<sockaddr_in6*>(&ep.addr);
  in6->sin6_family = AF_INET6;
  std::memcpy(&in6->sin6_addr, address, sizeof address);
  in6->sin6_port = htons(port);
  ep.len = sizeof(sockaddr_in6);
  return ep;
}

// These only reinterpret the storage, so the caller checks the family first.
const sockaddr_in& v4(const Endpoint& ep) { return *reinterpret_cast<const sockaddr_in*>(&ep.addr); }
const sockaddr_in6& v6(const Endpoint& ep) { return *reinterpret_cast<const sockaddr_in6*>(&ep.addr); }

}  // namespace

U16 Endpoint::port() const {
  if (family() == AF_INET) return ntohs(v4(*this).sin_port);
  if (family() == AF_INET6) return ntohs(v6(*this).sin6_port);
  return 0;
}

// Two endpoints without an address are not the same host: their families match, but neither
// comparison applies.
bool sameHost(const Endpoint& a, const Endpoint& b) {
  if (a.family() != b.family()) return false;
  if (a.family() == AF_INET) return v4(a).sin_addr.s_addr == v4(b).sin_addr.s_addr;
  if (a.family() == AF_INET6) return std::memcmp(&v6(a).sin6_addr, &v6(b).sin6_addr, sizeof(in6_addr)) == 0;
  return false;
}

bool sameEndpoint(const Endpoint& a, const Endpoint& b) {
  if (!sameHost(a, b) || a.port() != b.port()) return false;
  // A link-local address can exist on two interfaces; the scope id tells them apart, which
  // sameHost() does not.
  return a.family() != AF_INET6 || v6(a).sin6_scope_id == v6(b).sin6_scope_id;
}

std::optional<Endpoint> endpointOf(const CmTptAddr& tpt) {
  switch (tpt.type) {
    case CM_TPTADDR_IPV4:
      return ipv4(tpt.u.ipv4TptAddr.address, tpt.u.ipv4TptAddr.port);
    case CM_TPTADDR_IPV6:
      return ipv6(tpt.u.ipv6TptAddr.ipv6NetAddr, tpt.u.ipv6TptAddr.port);
    default:
      return std::nullopt;
  }
}

std::optional<Endpoint> endpointOf(const CmNetAddr& net, U16 port) {
  switch (net.type) {
    case CM_NETADDR_IPV4:
      return ipv4(net.u.ipv4NetAddr, port);
    case CM_NETADDR_IPV6:
      return ipv6(net.u.ipv6NetAddr, port);
    default:
      return std::nullopt;
  }
}

// An endpoint of another family gives a zeroed record. An IPv6 scope id is lost, as only the
// address and port are copied.
CmTptAddr tptAddrOf(const Endpoint& ep) {
  CmTptAddr tpt{};
  if (ep.family() == AF_INET) {
    tpt.type = CM_TPTADDR_IPV4;
    tpt.u.ipv4TptAddr.address = ntohl(v4(ep).sin_addr.s_addr);
    tpt.u.ipv4TptAddr.port = ep.port();
  } else if (ep.family() == AF_INET6) {
    tpt.type = CM_TPTADDR_IPV6;
    std::memcpy(tpt.u.ipv6TptAddr.ipv6NetAddr, &v6(ep).sin6_addr, 16);
    tpt.u.ipv6TptAddr.port = ep.port();
  }
  return tpt;
}

// Works on a copy and keeps the scope id; without a known family the copy is returned unchanged.
Endpoint withPort(const Endpoint& ep, U16 port) {
  Endpoint out = ep;
  if (out.family() == AF_INET) reinterpret_cast<sockaddr_in*>(&out.addr)->sin_port = htons(port);
  if (out.family() == AF_INET6) reinterpret_cast<sockaddr_in6*>(&out.addr)->sin6_port = htons(port);
  return out;
}

std::string hostText(const Endpoint& ep) {
  // Starts empty so that an endpoint without an address prints as "[]".
  char host[INET6_ADDRSTRLEN] = "";
  if (ep.family() == AF_INET) inet_ntop(AF_INET, &v4(ep).sin_addr, host, sizeof host);
  if (ep.family() == AF_INET6) inet_ntop(AF_INET6, &v6(ep).sin6_addr, host, sizeof host);
  return std::string("[") + host + "]";
}

std::string addressText(const Endpoint& ep) { return hostText(ep) + ":" + std::to_string(ep.port()); }

}  // namespace mgkit::tpt
