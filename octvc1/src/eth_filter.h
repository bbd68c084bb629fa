// The kernel socket filter that admits only OCTVC1 frames.
#pragma once

#include <linux/filter.h>

#include <array>
#include <cstdint>

namespace octvc1::eth {

struct SocketFilter {
  std::array<sock_filter, 7> code{};
  unsigned short len = 0;
  sock_fprog Program() { return sock_fprog{len, code.data()}; }
};

// Admits frames of `ether_type`; unless `ctrl_proto_type` is 0xFFFFFFFF,
// only those whose OCTPKT control-protocol bits (byte 16 & 0x78) equal it.
SocketFilter MakeOctvc1Filter(uint16_t ether_type, uint32_t ctrl_proto_type);

}  // namespace octvc1::eth
