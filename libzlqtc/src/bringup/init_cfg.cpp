// Validity rules of the configuration block.
#include "bringup/init_cfg.h"

#include <cstdio>

#include "app_callbacks_check.h"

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
