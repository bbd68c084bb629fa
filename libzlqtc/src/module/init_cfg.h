// Checks of the configuration block: its validity rules before the library
// touches a module, and detection's own checks (the host-interface entries
// before discovery, the room a module's position leaves in its interface's
// UDP ports and subnet).
#pragma once

#include <cstddef>
#include <cstdint>

#include "zlqtc/zlqtc.h"

// 0 when the block may be used, -1 (after logging why) when not.
int zlqtc_verify_init_cfg(const zlqtc_init_cfg_t* cfg);

// Writes ip as "%d.%d.%d.%d", top octet first, into buf (always terminated
// within size). Returns 0, or -1 when buf is null or size is 0.
int zlqtc_codec_ipv4_hex_to_str(uint32_t ip_addr, char* buf, std::size_t size);

// Logs every configured interface and refuses (-1, logged) the first one
// without host address, netmask or gateway.
int zlq_check_host_interfaces(const zlqtc_init_cfg_t& cfg);

// 0 when the module at position group_idx of the interface gets a whole UDP
// port block below 65536 and an address inside the interface's module
// subnet; -1 (logged with the module's MAC text) when not.
int zlq_check_module_room(const zlqtc_host_nic_vocallo_cfg_t& host, std::uint32_t group_idx,
                          const char* mac_text);
