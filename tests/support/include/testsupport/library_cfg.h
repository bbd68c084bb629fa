// A library-mode configuration block for one host interface on a /24
// subnet (host .1, gateway .254, modules from .100, UDP ports from 20000),
// logging into the capture and with application callbacks that do nothing.
#pragma once

#include <cstdio>
#include <string>

#include "testsupport/host_nic_cfg.h"
#include "testsupport/log_capture.h"
#include "zlqtc/zlqtc.h"

namespace zlqtest {

inline int NoCreateRtp(void*, zlqtc_codec_request_leg_t*, zlqtc_codec_reply_leg_t*, void**) { return 0; }
inline int NoCreateRtpPort(void*, uint32_t, uint32_t*, void**) { return 0; }
inline int NoDestroyRtp(void*, void*) { return 0; }

inline zlqtc_init_cfg_t LibraryCfg(const std::string& host_mac, uint32_t subnet) {
  zlqtc_init_cfg_t cfg{};
  cfg.operation_mode = ZLQTC_MODE_LIBRARY;
  zlqtc_host_nic_vocallo_cfg_t& host = OneHostNic(cfg, subnet | 1, 0xFFFFFF00, subnet | 0xFE);
  std::snprintf(host.host_mac.mac_str, sizeof host.host_mac.mac_str, "%s", host_mac.c_str());
  cfg.log = &CaptureLog;
  cfg.create_rtp = &NoCreateRtp;
  cfg.create_rtp_port = &NoCreateRtpPort;
  cfg.destroy_rtp = &NoDestroyRtp;
  return cfg;
}

}  // namespace zlqtest
