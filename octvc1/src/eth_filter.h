// The kernel socket filter that admits only OCTVC1 frames.
#pragma once

#include <linux/filter.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace octvc1::eth {

struct SocketFilter {
  std::array<sock_filter, 7> code{};
  unsigned short len = 0;
  sock_fprog Program() { return sock_fprog{len, code.data()}; }
};

// Admits frames of `ether_type`; unless `ctrl_proto_type` is 0xFFFFFFFF,
// only those whose OCTPKT control-protocol bits (byte 16 & 0x78) equal it.
SocketFilter MakeOctvc1Filter(uint16_t ether_type, uint32_t ctrl_proto_type);

using MacBytes = std::array<uint8_t, 6>;

// The same frames, further narrowed to those sent from one of `sources` or
// forwarded through a bridge (byte 14 is 0x12: the device is named inside).
// `sources` must not be empty; at most kMaxFilterSources of them.
inline constexpr std::size_t kMaxFilterSources = 48;
std::vector<sock_filter> MakeOctvc1SourceFilter(uint16_t ether_type, uint32_t ctrl_proto_type,
                                                const std::vector<MacBytes>& sources);

}  // namespace octvc1::eth
