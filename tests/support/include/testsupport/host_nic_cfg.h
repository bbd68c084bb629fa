// The one host interface of a test's configuration: the host's address,
// netmask and gateway as given, the modules from .100 of the host's subnet,
// their UDP ports from 20000 (2000 a module).
#pragma once

#include <cstdint>

#include "zlqtc/zlqtc.h"

namespace zlqtest {

// Makes the first entry of cfg its only one and returns it; the rest of the
// entry (the host MAC) is left as it is.
inline zlqtc_host_nic_vocallo_cfg_t& OneHostNic(zlqtc_init_cfg_t& cfg, std::uint32_t host_ip,
                                                std::uint32_t netmask, std::uint32_t gateway_ip) {
  cfg.host_nic_vocallo_sz = 1;
  zlqtc_host_nic_vocallo_cfg_t& host = cfg.host_nic_vocallo_cfg[0];
  host.host_ip = host_ip;
  host.host_ip_netmask = netmask;
  host.gateway_ip = gateway_ip;
  host.vocallo_ip = (host_ip & netmask) | 100;
  host.vocallo_ip_netmask = netmask;
  host.vocallo_base_udp_port = 20000;
  return host;
}

}  // namespace zlqtest
