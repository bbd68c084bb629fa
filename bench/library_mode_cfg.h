// Library mode as an application sets it up on one host interface (as
// examples/library_mode.c does), with the emulator as a process of its own on
// the test network's far side.
#pragma once

#include <cstdint>
#include <string>

#include "app_side.h"
#include "child_process.h"
#include "testsupport/host_nic_cfg.h"
#include "testsupport/testnet.h"
#include "zlqtc/zlqtc.h"
#include "zlqtc/zlqtc_host_nic.h"

namespace zlqbench {

// dspsim with each module on a thread of its own; ready once it has printed
// its summary line.
inline bool StartEmulator(ChildProcess& emulator, const zlqtest::TestNet& net, unsigned modules) {
  std::string line;
  return emulator.Start({ZLQ_DSPSIM_PATH, "--netns", net.peer_ns(), "--interface", net.peer_if(), "--modules",
                         std::to_string(modules), "--parallel"}) &&
         emulator.ReadUntil("dspsim:", &line);
}

// One host interface with every module found behind it.
inline bool FillLibraryModeConfig(zlqtc_init_cfg_t* cfg, const std::string& ifname) {
  system_eth_cfg_t* nic = nullptr;
  if (zlqtc_detect_eth_dev() <= 0 || zlqtc_find_ethconf(ifname.c_str(), nullptr, &nic) != 0) return false;
  *cfg = zlqtc_init_cfg_t{};
  cfg->operation_mode = ZLQTC_MODE_LIBRARY;
  zlqtest::OneHostNic(*cfg, nic->ip.ip, nic->mask.ip, nic->gateway.ip).host_mac = nic->mac;
  cfg->create_rtp_port = CreateRtpPort;
  cfg->create_rtp = CreateRtp;
  cfg->destroy_rtp = DestroyRtp;
  return true;
}

}  // namespace zlqbench
