// links: zlq_tc_static zlq_test_simnet
// Transcoding sessions created and freed per second in library mode against
// emulated modules on a test network, with 1, 2 and 4 modules and as many
// threads, beside the bound the command round trip sets: a module runs one
// creation or free at a time under its lock, so it can do at most
// 1 / (commands per create+free x bare round trip) of them per second.
// Counters: sessions_per_s (measured), bound_per_s and ratio (to that
// bound), rtt_us (bare round trip of one command, one thread), cmds
// (commands per create+free), cmd_road_per_s and ratio_to_road (bare
// commands per second with every module busy at once, over cmds: what the
// emulator and packet API carry when modules do not in fact run in parallel).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app_callbacks.h"
#include "cmd_execute.h"
#include "emulated_modules.h"
#include "zlqtc/zlqtc_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPairsPerThread = 250;  // create+free pairs per thread per iteration
constexpr int kRttSamples = 5000;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Bare round trips of one command: `threads` threads at once, thread t on
// module t. Returns the mean round trip in seconds, and in *per_s the
// commands per second all of them together achieved.
double MeasureRoundTrip(zlqtest::EmulatedModules& emu, unsigned threads, double* per_s) {
  const auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>();
  std::atomic<int> failures{0};
  std::atomic<long long> busy_ns{0};
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      tOCTVC1_MAIN_MSG_REGISTER_READ_RSP rsp;
      const Clock::time_point mine = Clock::now();
      for (int i = 0; i < kRttSamples; ++i) {
        if (zlq_execute(&emu.module(t), cmd, rsp) != 0) ++failures;
      }
      busy_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - mine).count();
    });
  }
  for (std::thread& th : workers) th.join();
  *per_s = threads * kRttSamples / Seconds(Clock::now() - start);
  return failures != 0 ? -1 : busy_ns * 1e-9 / (static_cast<double>(threads) * kRttSamples);
}

zlqtc_codec_request_t Request(zlqtest::App& app, int thread) {
  zlqtc_codec_request_t r{};
  r.usr_priv = &app;
  r.tag = 1;
  r.a = {ZLQTC_CODEC_PCMU, 20, 0, 0, 0};
  // A packet time per thread: no thread shares another's session.
  r.b = {ZLQTC_CODEC_G729AB, 20u * static_cast<std::uint32_t>(thread + 1), 0, 0, 0};
  return r;
}

// range(0): modules and threads; range(1): 0 lets module choice pick (round
// robin), 1 pins thread t to module t + 1.
void BM_SessionsCreateFree(benchmark::State& bench) {
  const auto modules = static_cast<unsigned>(bench.range(0));
  const bool pinned = bench.range(1) != 0;
  auto start_module = [&](unsigned t) { return pinned ? static_cast<int>(t + 1) : 0; };
  std::string why;
  auto emu = zlqtest::EmulatedModules::Create(modules, &why);
  if (!emu) return bench.SkipWithError(why.c_str());
  zlqtest::App app;
  zlqtest::UseAppCallbacks(g_init);

  double one_rate = 0;
  double all_rate = 0;
  const double rtt = MeasureRoundTrip(*emu, 1, &one_rate);
  if (rtt <= 0 || MeasureRoundTrip(*emu, modules, &all_rate) <= 0) return bench.SkipWithError("a bare command failed");

  // Commands of one create+free, counted on the emulator.
  emu->ClearCommandLog();
  {
    zlqtc_codec_request_t request = Request(app, 0);
    zlqtc_codec_reply_t reply{};
    if (zlqtc_create_transcoding_session(&request, &reply, 0) != 0 || zlqtc_free_transcoding_session(&reply) != 0)
      return bench.SkipWithError("a session failed");
  }
  const double cmds = static_cast<double>(emu->CommandLog().size());
  emu->ClearCommandLog();

  std::atomic<int> failures{0};
  long long sessions = 0;
  Clock::duration busy{};
  for (auto _ : bench) {
    std::vector<std::thread> threads;
    const Clock::time_point start = Clock::now();
    for (unsigned t = 0; t < modules; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kPairsPerThread; ++i) {
          zlqtc_codec_request_t request = Request(app, static_cast<int>(t));
          zlqtc_codec_reply_t reply{};
          if (zlqtc_create_transcoding_session(&request, &reply, start_module(t)) != 0 ||
              zlqtc_free_transcoding_session(&reply) != 0)
            ++failures;
        }
      });
    }
    for (std::thread& th : threads) th.join();
    busy += Clock::now() - start;
    sessions += static_cast<long long>(modules) * kPairsPerThread;
  }
  if (failures != 0 || zlqtc_all_free_sanity_check() != 0 || emu->SessionObjectsLeft() != 0)
    return bench.SkipWithError("a session failed or was left behind");

  const double measured = static_cast<double>(sessions) / Seconds(busy);
  const double bound = modules / (cmds * rtt);
  bench.counters["sessions_per_s"] = measured;
  bench.counters["bound_per_s"] = bound;
  bench.counters["ratio"] = measured / bound;
  // What the command road itself carries with all modules busy at once.
  bench.counters["cmd_road_per_s"] = all_rate / cmds;
  bench.counters["ratio_to_road"] = measured / (all_rate / cmds);
  bench.counters["rtt_us"] = rtt * 1e6;
  bench.counters["cmds"] = cmds;
  bench.SetItemsProcessed(sessions);
}
BENCHMARK(BM_SessionsCreateFree)
    ->ArgsProduct({{1, 2, 4}, {0, 1}})
    ->ArgNames({"modules", "pinned"})
    ->Iterations(6)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
