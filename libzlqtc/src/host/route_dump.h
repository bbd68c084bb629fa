// Reading one datagram of an rtnetlink IPv4 route dump: where the dump
// stands and whether it holds the default route of the main table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zlqtc {

enum class RouteDumpStep {
  kMore,   // no default route yet; more datagrams follow
  kEnd,    // the dump ended without a default route in this datagram
  kFound,  // *gateway holds the default gateway
  kBad,    // not a whole netlink message, or an error reply; *error says why
};

// Walks the whole messages of one received datagram in order. The first
// route of the main table to 0.0.0.0/0 is the default route; its gateway
// (0 when it has none) is written in host order. Stops at the end-of-dump
// message, wherever in the datagram it sits.
RouteDumpStep ReadRouteDatagram(const uint8_t* data, std::size_t len, uint32_t* gateway, int* error);

}  // namespace zlqtc
