// A library-mode configuration block for one host interface on a /24
// subnet (host .1, gateway .254, modules from .100, UDP ports from 20000),
// logging into the capture and with application callbacks that do nothing.
#pragma once

#include <cstdio>
#include <string>

#include "testsupport/log_capture.h"
#include "zlqtc/zlqtc.h"

namespace zlqtest {

inline int NoCreateRtp(void*, zlqtc_codec_request_leg_t*, zlqtc_codec_reply_leg_t*, void**) { return 0; }
inline int NoCreateRtpPort(void*, uint32_t, uint32_t*, void**) { return 0; }
inline int NoDestroyRtp(void*, void*) { return 0; }

inline zlqtc_init_cfg_t LibraryCfg(const std::string& host_mac, uint32_t subnet) {
  zlqtc_init_cfg_t cfg{};
  cfg.operation_mode = ZLQTC_MODE_LIBRARY;
  cfg.host_nic_vocallo_sz = 1;
  zlqtc_host_nic_vocallo_cfg_t& host = cfg.host_nic_vocallo_cfg[0];
  std::snprintf(host.host_mac.mac_str, sizeof host.host_mac.mac_str, "%s", host_mac.c_str());
  host.host_ip = subnet | 1;
  host.host_ip_netmask = 0xFFFFFF00;
  host.gateway_ip = subnet | 0xFE;
  host.vocallo_ip = subnet | 100;
  host.vocallo_ip_netmask = 0xFFFFFF00;
  host.vocallo_base_udp_port = 20000;
  cfg.log = &CaptureLog;
  cfg.create_rtp = &NoCreateRtp;
  cfg.create_rtp_port = &NoCreateRtpPort;
  cfg.destroy_rtp = &NoDestroyRtp;
  return cfg;
}

}  // namespace zlqtest
