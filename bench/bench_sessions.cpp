// Transcoding sessions created and freed per second in library mode against
// emulated modules on a test network, set up as library mode runs (one
// packet-API instance per module; the emulator serves each module on a
// thread of its own). One module and N modules are measured alternately in
// the same run (kRounds times each, medians reported), N threads on N
// modules, with round-robin module choice or with thread t's start module
// pinned to module t + 1.
// Each rate stands beside its round-trip bound: a module runs one creation
// or free at a time, so N modules do at most N / (cmds x rtt) per second,
// with rtt the bare round trip of one command measured alone on the same
// set-up and cmds the commands of one create+free.
// Counters: rate_1 / rate_n (sessions/s), bound_1 / bound_n, of_bound_1 /
// of_bound_n (rate / bound; goal >= 0.7), efficiency = rate_n / (N x
// rate_1) (goal >= 0.8 at N = 4); at N modules the goals are the pinned
// rows': round robin there is bounded by the module walk, which takes each
// module's lock in turn, so those rows are figures only. road_n (bare
// commands/s with all N modules busy at once, over cmds: what emulator and
// packet API carry), rtt_us, cmds;
// where the time goes: wait_us_1 / wait_us_n (per create+free, the time
// beyond its own cmds round trips: waiting for a module's lock or the CPU)
// and shared_n (the share of sessions created on a module where another
// thread's session was live at that moment, so the two take turns on it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "median.h"
#include "testsupport/app_callbacks.h"
#include "cmds/cmd_execute.h"
#include "testsupport/emulated_modules.h"
#include "zlqtc/zlqtc_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;            // alternations of 1 and N modules
constexpr int kPairsPerThread = 400;  // create+free pairs per thread per round
constexpr int kRttSamples = 4000;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Bare round trips of one command: `threads` threads at once, thread t on
// module t. Returns the mean round trip in seconds (-1 on a failure), and in
// *per_s the commands per second all of them together achieved.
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

zlqtc_codec_request_t Request(zlqtest::App& app, unsigned thread) {
  zlqtc_codec_request_t r{};
  r.usr_priv = &app;
  r.tag = 1;
  r.a = {ZLQTC_CODEC_PCMU, 20, 0, 0, 0};
  // A packet time per thread: no thread shares another's session.
  r.b = {ZLQTC_CODEC_G729AB, 20u * (thread + 1), 0, 0, 0};
  return r;
}

struct Figures {
  double rate = 0;   // sessions created and freed per second
  double bound = 0;  // the round-trip bound of that rate
  double road = 0;   // bare commands/s with every module busy, over cmds
  double rtt = 0;
  double cmds = 0;
  double wait_us = 0;
  double shared = 0;
};

// One set-up of `modules` modules, its bound, then `modules` threads creating
// and freeing. False with the reason in *why.
bool Measure(unsigned modules, bool pinned, Figures* out, std::string* why) {
  auto emu = zlqtest::EmulatedModules::Create(modules, why, /*parallel=*/true);
  if (!emu) return false;
  zlqtest::App app;
  zlqtest::UseAppCallbacks(g_init);

  double alone = 0, all = 0;
  out->rtt = MeasureRoundTrip(*emu, 1, &alone);
  if (out->rtt <= 0 || MeasureRoundTrip(*emu, modules, &all) <= 0)
    return *why = "a bare command failed", false;

  // Commands of one create+free, counted on the emulator.
  emu->ClearCommandLog();
  zlqtc_codec_request_t first = Request(app, 0);
  zlqtc_codec_reply_t first_reply{};
  if (zlqtc_create_transcoding_session(&first, &first_reply, 0) != 0 ||
      zlqtc_free_transcoding_session(&first_reply) != 0)
    return *why = "a session failed", false;
  out->cmds = static_cast<double>(emu->CommandLog().size());
  emu->ClearCommandLog();

  std::atomic<int> failures{0};
  std::atomic<long> shared{0};
  std::vector<std::atomic<int>> live(modules + 1);  // live sessions per module id
  std::vector<std::thread> threads;
  const Clock::time_point start = Clock::now();
  for (unsigned t = 0; t < modules; ++t) {
    threads.emplace_back([&, t] {
      const int start_module = pinned ? static_cast<int>(t + 1) : 0;
      for (int i = 0; i < kPairsPerThread; ++i) {
        zlqtc_codec_request_t request = Request(app, t);
        zlqtc_codec_reply_t reply{};
        if (zlqtc_create_transcoding_session(&request, &reply, start_module) != 0) {
          ++failures;
          continue;
        }
        std::atomic<int>& here = live.at(reply.codec_module_session_idx);
        if (here++ > 0) ++shared;
        if (zlqtc_free_transcoding_session(&reply) != 0) ++failures;
        --here;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  const double elapsed = Seconds(Clock::now() - start);
  if (failures != 0 || zlqtc_all_free_sanity_check() != 0 || emu->SessionObjectsLeft() != 0)
    return *why = "a session failed or was left behind", false;

  out->rate = modules * kPairsPerThread / elapsed;
  out->bound = modules / (out->cmds * out->rtt);
  out->road = all / out->cmds;
  out->wait_us = (elapsed / kPairsPerThread - out->cmds * out->rtt) * 1e6;
  out->shared = static_cast<double>(shared) / (modules * kPairsPerThread);
  return true;
}

// range(0): N modules and threads; range(1): 0 round robin, 1 pinned.
void BM_SessionScaling(benchmark::State& bench) {
  const auto n = static_cast<unsigned>(bench.range(0));
  const bool pinned = bench.range(1) != 0;
  std::map<std::string, std::vector<double>> rounds;  // counter -> its value in each round
  for (auto _ : bench) {
    for (int round = 0; round < kRounds; ++round) {
      Figures one, many;
      std::string why;
      if (!Measure(1, pinned, &one, &why) || !Measure(n, pinned, &many, &why))
        return bench.SkipWithError(why.c_str());
      const std::pair<const char*, double> values[] = {
          {"rate_1", one.rate},
          {"rate_n", many.rate},
          {"bound_1", one.bound},
          {"bound_n", many.bound},
          {"of_bound_1", one.rate / one.bound},
          {"of_bound_n", many.rate / many.bound},
          {"efficiency", many.rate / (n * one.rate)},
          {"road_n", many.road},
          {"rtt_us", many.rtt * 1e6},
          {"cmds", many.cmds},
          {"wait_us_1", one.wait_us},
          {"wait_us_n", many.wait_us},
          {"shared_n", many.shared},
      };
      for (const auto& [name, value] : values) rounds[name].push_back(value);
    }
  }
  for (const auto& [name, values] : rounds) bench.counters[name] = zlqbench::Median(values);
}
BENCHMARK(BM_SessionScaling)
    ->ArgsProduct({{2, 4}, {0, 1}})
    ->ArgNames({"modules", "pinned"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
