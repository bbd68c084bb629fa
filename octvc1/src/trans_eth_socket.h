// The record behind a raw-Ethernet or loopback transport handle.
#pragma once

#include <linux/if_packet.h>

#include <cstdint>
#include <vector>

#include "eth_filter.h"

#include "octtransapi_eth.h"

enum class EthTransportType : uint32_t { kRaw = 0, kLoopback = 1 };

struct tTRANSAPI_ETH_SOCKET_S {
  EthTransportType ulType = EthTransportType::kRaw;
  struct {
    struct {
      int iSocket = -1;
      sockaddr_ll SocketLink{};  // where frames are sent; fixed after open
      sockaddr_ll LastSender{};  // link address of the last frame read
      uint16_t usEtherType = 0;  // what the socket filter admits
      uint32_t ulCtrlProtoType = 0;
    } Raw;
    struct {
      int iReadSocket = -1;
      int iWriteSocket = -1;
    } Loopback;
    int iSelectableSocket = -1;
  } Data;
};

namespace octvc1::eth {

// Replaces the filter of a raw transport: only frames from `sources` (and
// bridged frames) when not empty, else every frame the transport was opened
// for. 0, or -1 on another transport or a refused filter.
int FilterSources(tPOCT_VOID transport, const std::vector<MacBytes>& sources);

}  // namespace octvc1::eth
