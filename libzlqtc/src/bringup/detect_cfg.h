// Detection's own checks of the configuration block: the host-interface
// entries before discovery, and the room a module's position leaves in its
// interface's UDP ports and subnet.
#pragma once

#include <cstdint>

#include "zlqtc/zlqtc.h"

// Logs every configured interface and refuses (-1, logged) the first one
// without host address, netmask or gateway.
int zlq_check_host_interfaces(const zlqtc_init_cfg_t& cfg);

// 0 when the module at position group_idx of the interface gets a whole UDP
// port block below 65536 and an address inside the interface's module
// subnet; -1 (logged with the module's MAC text) when not.
int zlq_check_module_room(const zlqtc_host_nic_vocallo_cfg_t& host, std::uint32_t group_idx,
                          const char* mac_text);
