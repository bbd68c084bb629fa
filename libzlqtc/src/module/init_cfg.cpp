// Checks of the configuration block.
#include "module/init_cfg.h"

#include <cstdio>

#include "app_callbacks_check.h"
#include "context/app_ctx.h"
#include "util/bounded_text.h"

int zlqtc_verify_init_cfg(const zlqtc_init_cfg_t* cfg) {
  if (cfg == nullptr) return -1;
  // Read as unsigned so that a negative mode is out of range too.
  if (static_cast<unsigned>(cfg->operation_mode) > ZLQTC_MODE_SOAP_SERVER) {
    ZLQTC_ERROR("%s:%d: ZLQTC: Error cfg mode value is not in range %i\n", __func__, __LINE__,
                cfg->operation_mode);
    return -1;
  }
  // A client needs no interface, but no mode may name more than the block
  // holds: detection walks that many entries.
  if ((cfg->operation_mode != ZLQTC_MODE_SOAP_CLIENT && cfg->host_nic_vocallo_sz < 1) ||
      cfg->host_nic_vocallo_sz > ZLQTC_MAX_HOST_VOCALLO_NIC) {
    ZLQTC_ERROR("%s:%d: ZLQTC: Error host_nic_vocallo_sz value is not in range %i\n", __func__, __LINE__,
                static_cast<int>(cfg->host_nic_vocallo_sz));
    return -1;
  }
  if (cfg->operation_mode == ZLQTC_MODE_SOAP_SERVER) return 0;  // no application callbacks there
  return zlqtc_check_app_callbacks(cfg, __func__);
}

int zlqtc_codec_ipv4_hex_to_str(uint32_t ip_addr, char* buf, std::size_t size) {
  if (buf == nullptr || size == 0) return -1;
  std::snprintf(buf, size, "%d.%d.%d.%d", static_cast<int>((ip_addr >> 24) & 0xFF),
                static_cast<int>((ip_addr >> 16) & 0xFF), static_cast<int>((ip_addr >> 8) & 0xFF),
                static_cast<int>(ip_addr & 0xFF));
  return 0;
}

namespace {

constexpr std::uint64_t kLastUdpPort = 65535;

struct DottedIp {
  char text[16];
  explicit DottedIp(std::uint32_t ip) { zlqtc_codec_ipv4_hex_to_str(ip, text, sizeof text); }
};

}  // namespace

int zlq_check_host_interfaces(const zlqtc_init_cfg_t& cfg) {
  // The block has passed its own check, so the count is at most 32.
  for (std::uint32_t i = 0; i < cfg.host_nic_vocallo_sz && i < ZLQTC_MAX_HOST_VOCALLO_NIC; ++i) {
    const zlqtc_host_nic_vocallo_cfg_t& host = cfg.host_nic_vocallo_cfg[i];
    ZLQTC_INFO("ZTQTC: Host NIC [%i]: Mac=%s IP=%s/%s GW=%s\n", static_cast<int>(i),
               zlqtc::Terminated(host.host_mac.mac_str).data(), DottedIp(host.host_ip).text,
               DottedIp(host.host_ip_netmask).text, DottedIp(host.gateway_ip).text);
    if (host.host_ip == 0) {
      ZLQTC_INFO("ZTQTC: Configuration Error: Host IP not specified\n");
      return -1;
    }
    if (host.host_ip_netmask == 0) {
      ZLQTC_INFO("ZTQTC: Configuration Error: Host Netmask not specified\n");
      return -1;
    }
    if (host.gateway_ip == 0) {
      ZLQTC_INFO("ZTQTC: Configuration Error: Gateway IP not specified\n");
      return -1;
    }
  }
  return 0;
}

int zlq_check_module_room(const zlqtc_host_nic_vocallo_cfg_t& host, std::uint32_t group_idx,
                          const char* mac_text) {
  // Computed wide: a block or an address past the top must be refused, not
  // wrapped onto ports or addresses of another module.
  const std::uint64_t first_port =
      host.vocallo_base_udp_port + std::uint64_t{group_idx} * kZlqUdpPortsPerModule;
  const std::uint64_t last_port = first_port + kZlqUdpPortsPerModule - 1;
  if (last_port > kLastUdpPort) {
    ZLQTC_ERROR("ZLQTC: Ignoring Vocallo Module: Mac=%u: %s : UDP ports %llu..%llu pass 65535\n", group_idx,
                mac_text, static_cast<unsigned long long>(first_port),
                static_cast<unsigned long long>(last_port));
    return -1;
  }
  const std::uint64_t ip = std::uint64_t{host.vocallo_ip} + group_idx;
  const std::uint32_t mask = host.vocallo_ip_netmask;
  if (ip > 0xFFFFFFFFu || (static_cast<std::uint32_t>(ip) & mask) != (host.vocallo_ip & mask)) {
    ZLQTC_ERROR("ZLQTC: Ignoring Vocallo Module: Mac=%u: %s : IP base " ZLQTC_NIPV4_FMT
                " + %u leaves subnet/" ZLQTC_NIPV4_FMT "\n",
                group_idx, mac_text, ZLQTC_NIPV4(host.vocallo_ip), group_idx, ZLQTC_NIPV4(mask));
    return -1;
  }
  return 0;
}
