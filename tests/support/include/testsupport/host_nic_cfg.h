// The one host interface of a test's configuration: the host's address,
// netmask and gateway as given, the modules from .100 of the host's subnet,
// their UDP ports from 20000 (2000 a module).
#pragma once

#include <cstdint>

#include "zlqtc/zlqtc.h"

namespace zlqtest {

inline constexpr std::uint32_t kFirstModuleHost = 100;       // host part of the first module's address
inline constexpr std::uint32_t kFirstModuleUdpPort = 20000;  // the first module's UDP ports start here

// The first module's address in the host's subnet.
constexpr std::uint32_t FirstModuleIp(std::uint32_t host_ip, std::uint32_t netmask) {
  return (host_ip & netmask) | kFirstModuleHost;
}

// Makes the first entry of cfg its only one and returns it; the rest of the
// entry (the host MAC) is left as it is.
inline zlqtc_host_nic_vocallo_cfg_t& OneHostNic(zlqtc_init_cfg_t& cfg, std::uint32_t host_ip,
                                                std::uint32_t netmask, std::uint32_t gateway_ip) {
  cfg.host_nic_vocallo_sz = 1;
  zlqtc_host_nic_vocallo_cfg_t& host = cfg.host_nic_vocallo_cfg[0];
  host.host_ip = host_ip;
  host.host_ip_netmask = netmask;
  host.gateway_ip = gateway_ip;
  host.vocallo_ip = FirstModuleIp(host_ip, netmask);
  host.vocallo_ip_netmask = netmask;
  host.vocallo_base_udp_port = kFirstModuleUdpPort;
  return host;
}

}  // namespace zlqtest
