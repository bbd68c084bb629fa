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

#include "library_mode_cfg.h"
#include "zlqtc/zlqtc_modules.h"
#include "zlqtc/zlqtc_session.h"

namespace {

constexpr int kSessionsPerModule = 480;

void BM_LibraryModeResidentSize(benchmark::State& bench) {
  const auto modules = static_cast<unsigned>(bench.range(0));
  std::string why;
  zlqtest::TestNet::Options net_options;
  net_options.host_ipv4_cidr = "10.77.0.1/24";
  auto net = zlqtest::TestNet::create(net_options, &why);
  if (!net) return bench.SkipWithError(why.c_str());
  zlqbench::ChildProcess emulator;
  if (!zlqbench::StartEmulator(emulator, *net, modules)) return bench.SkipWithError("dspsim did not start");
  zlqtest::NetnsGuard in_host(net->host_ns());
  static zlqtc_init_cfg_t cfg;  // large
  int detected = 0, activated = 0;
  if (!in_host.ok() || !zlqbench::FillLibraryModeConfig(&cfg, net->host_if()))
    return bench.SkipWithError("no host interface");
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
    zlqtc_codec_request_t request = zlqbench::Request(&tag);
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
  bench.counters["kb_per_session"] =
      static_cast<double>(full_kb - active_kb) / static_cast<double>(replies.size());
  bench.counters["sessions"] = static_cast<double>(replies.size());
}
BENCHMARK(BM_LibraryModeResidentSize)
    ->Arg(4)
    ->ArgName("modules")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
