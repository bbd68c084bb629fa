// What discovery knows beyond the exported map: the MAC of the other port of
// each recorded module, so that detection can tell one module reached
// through either port.
#pragma once

#include <cstddef>
#include <cstdint>

// Six bytes, all zero when the device reported no other port; null for a
// position outside the map.
const std::uint8_t* zlq_nv_map_peer_mac(std::size_t adapter, std::size_t module);
