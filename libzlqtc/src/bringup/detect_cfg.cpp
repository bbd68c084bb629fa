// Configuration checks that detection makes itself.
#include "bringup/detect_cfg.h"

#include "bringup/init_cfg.h"
#include "module/app_ctx.h"
#include "util/bounded_text.h"

namespace {

// Two read-only checks of configured interface entries, each answering 0 or -1 and logging the
// reason for a refusal. One walks the entries and stops at the first with a zero address field.
// The other derives a module's port block and IP address from its position and tests both against
// their limits.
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
    // Zero counts as not specified. The entry is logged before these tests, so a refused one still
    // shows its values.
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
  // Inclusive, so a block that ends exactly on 65535 is accepted.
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
