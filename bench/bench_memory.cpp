// links: zlq-tc zlq_test_support
// Resident size of a library-mode process with every module full: the
// process detects and activates the modules behind its interface as an
// application does (the emulator runs as a separate dspsim process, so its
// tables are not counted), creates sessions until every module holds its
// 480, and reads its own VmRSS. Counters: rss_mb_active (modules activated,
// no session), rss_mb_full, kb_per_session (the difference over the
// sessions), sessions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "child_process.h"
#include "testsupport/testnet.h"
#include "zlqtc/zlqtc.h"
#include "zlqtc/zlqtc_host_nic.h"
#include "zlqtc/zlqtc_modules.h"
#include "zlqtc/zlqtc_session.h"

namespace {

constexpr int kSessionsPerModule = 480;

// dspsim as a process of its own on the test network's far side, each module
// on a thread of its own; ready once it has printed its summary line.
bool StartEmulator(zlqbench::ChildProcess& emulator, const zlqtest::TestNet& net, unsigned modules) {
  std::string line;
  return emulator.Start({ZLQ_DSPSIM_PATH, "--netns", net.peer_ns(), "--interface", net.peer_if(), "--modules",
                         std::to_string(modules), "--parallel"}) &&
         emulator.ReadUntil("dspsim:", &line);
}

// The application's RTP side: port numbers only.
int CreateRtpPort(void*, uint32_t, uint32_t* port, void** rtp_fd) {
  static uint32_t next = 40000;
  *port = next;
  next = next >= 60000 ? 40000 : next + 2;
  *rtp_fd = nullptr;
  return 0;
}
int CreateRtp(void*, zlqtc_codec_request_leg_t*, zlqtc_codec_reply_leg_t*, void** rtp_fd) {
  *rtp_fd = nullptr;
  return 0;
}
int DestroyRtp(void*, void*) { return 0; }

// Library mode on one interface, as examples/library_mode.c sets it up.
bool FillConfig(zlqtc_init_cfg_t* cfg, const std::string& ifname) {
  system_eth_cfg_t* nic = nullptr;
  if (zlqtc_detect_eth_dev() <= 0 || zlqtc_find_ethconf(ifname.c_str(), nullptr, &nic) != 0) return false;
  *cfg = zlqtc_init_cfg_t{};
  cfg->operation_mode = ZLQTC_MODE_LIBRARY;
  cfg->host_nic_vocallo_sz = 1;
  zlqtc_host_nic_vocallo_cfg_t& host = cfg->host_nic_vocallo_cfg[0];
  host.host_mac = nic->mac;
  host.host_ip = nic->ip.ip;
  host.host_ip_netmask = nic->mask.ip;
  host.gateway_ip = nic->gateway.ip;
  host.vocallo_ip = (nic->ip.ip & nic->mask.ip) | 100;
  host.vocallo_ip_netmask = nic->mask.ip;
  host.vocallo_base_udp_port = 20000;
  cfg->create_rtp_port = CreateRtpPort;
  cfg->create_rtp = CreateRtp;
  cfg->destroy_rtp = DestroyRtp;
  return true;
}

void BM_LibraryModeResidentSize(benchmark::State& bench) {
  const auto modules = static_cast<unsigned>(bench.range(0));
  std::string why;
  zlqtest::TestNet::Options net_options;
  net_options.host_ipv4_cidr = "10.77.0.1/24";
  auto net = zlqtest::TestNet::create(net_options, &why);
  if (!net) return bench.SkipWithError(why.c_str());
  zlqbench::ChildProcess emulator;
  if (!StartEmulator(emulator, *net, modules)) return bench.SkipWithError("dspsim did not start");
  zlqtest::NetnsGuard in_host(net->host_ns());
  static zlqtc_init_cfg_t cfg;  // large
  int detected = 0, activated = 0;
  if (!in_host.ok() || !FillConfig(&cfg, net->host_if())) return bench.SkipWithError("no host interface");
  if (zlqtc_detect_init_modules(&cfg, &detected) != 0 || zlqtc_activate_modules(&cfg, &activated) != 0 ||
      activated != static_cast<int>(modules)) {
    zlqtc_deactivate_modules();
    return bench.SkipWithError("the modules did not come up");
  }

  long active_kb = 0, full_kb = 0;
  std::vector<zlqtc_codec_reply_t> replies;
  bool full = false;
  for (auto _ : bench) {
    active_kb = zlqbench::ResidentKb();
    int tag = 1;
    zlqtc_codec_request_t request{};
    request.usr_priv = &tag;
    request.tag = 1;
    request.a = {ZLQTC_CODEC_PCMU, 20, 0, 0, 0};
    request.b = {ZLQTC_CODEC_G729AB, 20, 0, 0, 0};
    for (;;) {
      zlqtc_codec_reply_t reply{};
      if (zlqtc_create_transcoding_session(&request, &reply, 0) != 0) {
        full = reply.result == ZLTC_ERROR_ALL_CHANNELS_BUSY;
        break;
      }
      replies.push_back(reply);
    }
    full_kb = zlqbench::ResidentKb();
  }
  int free_failures = 0;
  for (zlqtc_codec_reply_t& reply : replies) free_failures += zlqtc_free_transcoding_session(&reply) != 0;
  zlqtc_deactivate_modules();
  if (!full || replies.size() != modules * kSessionsPerModule || free_failures != 0)
    return bench.SkipWithError("the modules did not fill up to 480 sessions each, or a free failed");

  bench.counters["rss_mb_active"] = active_kb / 1024.0;
  bench.counters["rss_mb_full"] = full_kb / 1024.0;
  bench.counters["kb_per_session"] = static_cast<double>(full_kb - active_kb) / static_cast<double>(replies.size());
  bench.counters["sessions"] = static_cast<double>(replies.size());
}
BENCHMARK(BM_LibraryModeResidentSize)->Arg(4)->ArgName("modules")->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
