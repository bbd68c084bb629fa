// Emulated DSP modules on a private test network, driven by the library
// through the real packet API as library mode opens it: per module one
// instance (in the host namespace), connection and session, and a module
// context on the module list as activation leaves it (Ethernet links open,
// IP host made, ready). The library's configuration is set to library mode on that network;
// callers add the application's callbacks. Needs root. No test framework
// inside, so benchmarks use it too.
#pragma once

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "context/app_ctx.h"
#include "cmds/cmd_execute.h"
#include "cmds/host_setup.h"
#include "context/module_link.h"
#include "cmds/module_maint.h"
#include "octvc1/octvc1_pkt_api.h"
#include "testsupport/host_nic_cfg.h"
#include "testsupport/simnet.h"

namespace zlqtest {

class EmulatedModules {
 public:
  static constexpr std::uint32_t kHostIp = 0x0A4D0001;  // 10.77.0.1, the test network's host side
  static constexpr std::uint32_t kModuleIp = FirstModuleIp(kHostIp, 0xFFFFFF00);  // 10.77.0.100 + position

  // Null with the reason in *why when the network, the packet API or a
  // module's bring-up fails.
  // parallel: the emulator serves each module on a thread of its own.
  static std::unique_ptr<EmulatedModules> Create(unsigned modules, std::string* why, bool parallel = false) {
    std::unique_ptr<EmulatedModules> self(new EmulatedModules());
    if (!self->Open(modules, parallel, why)) return nullptr;
    return self;
  }

  ~EmulatedModules() {
    for (tOCTVOCSAMPLES_APP_CTX* ctx : modules_) {
      Destroy_Host_A(ctx);
      zlqtc_close_eth_links(ctx);
      zlq_close_module_link(ctx);
      zlq_free_and_dequeue_app_ctx(ctx);
    }
    g_cur_app = nullptr;
    g_init = zlqtc_init_cfg_t{};
  }

  unsigned count() const { return static_cast<unsigned>(modules_.size()); }
  tOCTVOCSAMPLES_APP_CTX& module(unsigned position) { return *modules_.at(position); }
  SimNet& sim() { return *sim_; }
  std::string Control(const std::string& line) { return sim_->control(line); }

  // Session objects (terminations, RTP sessions, members) the emulated
  // modules still hold.
  unsigned SessionObjectsLeft() {
    unsigned left = 0;
    for (unsigned m = 0; m < count(); ++m) {
      std::istringstream counts(Control("count " + std::to_string(m)));
      std::string name;
      unsigned n = 0;
      while (counts >> name >> n) {
        if (name == "terms" || name == "rtp-sessions" || name == "members") left += n;
      }
    }
    return left;
  }

  // The emulator's command log as (module, command id, rc) triples.
  struct Logged {
    int module;
    std::uint32_t cmd;
    std::uint32_t rc;
    bool operator==(const Logged& o) const { return module == o.module && cmd == o.cmd && rc == o.rc; }
  };
  std::vector<Logged> CommandLog() {
    std::vector<Logged> out;
    std::istringstream lines(Control("log"));
    std::string line;
    while (std::getline(lines, line)) {
      Logged l{};
      unsigned long long seq = 0;
      if (std::sscanf(line.c_str(), "%llu module=%d port=%*u cmd=0x%x", &seq, &l.module, &l.cmd) != 3)
        continue;
      const std::size_t rc_at = line.rfind("rc=0x");
      if (rc_at != std::string::npos)
        l.rc = static_cast<std::uint32_t>(std::stoul(line.substr(rc_at + 5), nullptr, 16));
      out.push_back(l);
    }
    return out;
  }
  void ClearCommandLog() { Control("log-clear"); }

 private:
  EmulatedModules() = default;

  bool Open(unsigned modules, bool parallel, std::string* why) {
    SimNet::Options options;
    options.modules = modules;
    options.parallel = parallel;
    sim_ = SimNet::create(options, why);
    if (!sim_) return false;

    g_init = zlqtc_init_cfg_t{};
    g_init.operation_mode = ZLQTC_MODE_LIBRARY;
    OneHostNic(g_init, kHostIp, 0xFFFFFF00, 0x0A4D00FE);
    for (unsigned m = 0; m < modules; ++m) {
      if (!BringUp(m)) return Fail(why, "bring-up of module " + std::to_string(m) + " failed");
    }
    return true;
  }

  bool BringUp(unsigned position) {
    tOCTVOCSAMPLES_APP_CTX* ctx = nullptr;
    if (zlq_alloc_and_queue_app_ctx(&ctx) != 0) return false;
    modules_.push_back(ctx);
    zlq_init_app_ctx(ctx, &g_init, &g_init.host_nic_vocallo_cfg[0], static_cast<std::uint16_t>(position + 1),
                     position);
    const auto module_mac = sim_->module_mac(position);
    std::memcpy(ctx->abyProcessorCtrlMacAddr, sim_->host_mac().data(), 6);
    std::memcpy(ctx->abyVocalloCtrlMacAddr, module_mac.data(), 6);
    zlqtc_mac_addr_to_str(ctx->MacAddrStr, ctx->abyVocalloCtrlMacAddr);
    ctx->vocallo_eth_port = 0;

    {
      NetnsGuard in_host(sim_->host_ns());  // the instance's socket lives there
      if (!in_host.ok() || zlq_open_module_link(ctx) != 0) return false;
    }

    if (zlqtc_open_eth_links(ctx) != 0 || Create_Host_A(ctx) != 0) return false;
    ctx->host_ready = 1;
    return true;
  }

  static bool Fail(std::string* why, const std::string& text) {
    if (why != nullptr) *why = text;
    return false;
  }

  std::unique_ptr<SimNet> sim_;
  std::vector<tOCTVOCSAMPLES_APP_CTX*> modules_;
};

}  // namespace zlqtest
