// The record behind a raw-Ethernet or loopback transport handle.
#pragma once

#include <linux/if_packet.h>

#include <cstdint>

#include "octvc1/octtransapi_eth.h"

enum class EthTransportType : uint32_t { kRaw = 0, kLoopback = 1 };

struct tTRANSAPI_ETH_SOCKET_S {
  EthTransportType ulType = EthTransportType::kRaw;
  struct {
    struct {
      int iSocket = -1;
      sockaddr_ll SocketLink{};  // where frames are sent; fixed after open
      sockaddr_ll LastSender{};  // link address of the last frame read
    } Raw;
    struct {
      int iReadSocket = -1;
      int iWriteSocket = -1;
    } Loopback;
    int iSelectableSocket = -1;
  } Data;
};
