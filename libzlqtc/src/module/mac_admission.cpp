// Which host interface a discovered adapter belongs to, and which modules an
// interface admits.
#include <strings.h>

#include "context/app_ctx.h"

namespace {

// Compares MAC texts without regard to case, both to find the configured interface that a host
// adapter belongs to and to decide whether an interface takes a module. Separators must agree, as
// only letter case is ignored.
bool SameMacText(const char* a, const char* b) { return strncasecmp(a, b, ZLQTC_MAC_STR_SZ) == 0; }

}  // namespace

int zlqtc_check_host_mac_list(zlqtc_init_cfg_t* cfg, zlqtc_host_nic_vocallo_cfg_t** host_cfg,
                              const char* mac_text) {
  // Cleared first, so that the caller finds null after a failed search or a null cfg or text.
  if (host_cfg != nullptr) *host_cfg = nullptr;
  if (cfg == nullptr || host_cfg == nullptr || mac_text == nullptr) return -1;
  const std::uint32_t count = cfg->host_nic_vocallo_sz < ZLQTC_MAX_HOST_VOCALLO_NIC
                                  ? cfg->host_nic_vocallo_sz
                                  : ZLQTC_MAX_HOST_VOCALLO_NIC;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (SameMacText(cfg->host_nic_vocallo_cfg[i].host_mac.mac_str, mac_text)) {
      *host_cfg = &cfg->host_nic_vocallo_cfg[i];
      return 0;
    }
  }
  return -1;
}

int zlqtc_check_vocallo_mac_list(const zlqtc_host_nic_vocallo_cfg_t* host_cfg, const char* mac_text) {
  if (host_cfg == nullptr || mac_text == nullptr) return -1;
  const std::uint32_t count = host_cfg->vocallo_macs_sz;
  // A count of exactly ZLQTC_MAX_MAC_RANGE also admits everything, so the longest list that
  // filters has one entry fewer.
  if (count == 0 || count >= ZLQTC_MAX_MAC_RANGE) return 0;  // no list: every module is admitted
  for (std::uint32_t i = 0; i < count; ++i) {
    if (SameMacText(host_cfg->vocallo_macs[i].mac_str, mac_text)) return 0;
  }
  return -1;
}
