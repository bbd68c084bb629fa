// The kit's H.248 codecs, text and binary (BER), over one corpus
// (codec_corpus.h): messages decoded and encoded a second, each row beside
// Erlang/OTP megaco's rate over the same messages from the same run
// (tests/mgkit/oracle/megaco_bench.escript), and the event memory a decoded
// message holds. Ours runs as the wire runs it: through the entry points
// of mgco_codec.h, each decoded message freed with mgUtlDelMgMgcoMsg, each
// encoding into a string of its own. Both sides are timed alike: processor
// time, the best of a few trials after a warm-up, so that other load on a
// shared machine slows neither side alone.
// Counters: per_s, megaco_per_s, vs_megaco (goal: 20 or more), and for
// decoding held_per_s (the corpus decoded with all its messages alive at
// once, then freed) and bytes_per_msg.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "codec_corpus.h"
#include "mgkit/mgco_utl.h"
#include "system/mem_stats.h"

namespace {

using mgkit::codec::CodecError;
using mgkit::codec::Encoding;

constexpr int kTrials = 5;
constexpr double kTrialSeconds = 0.3;
constexpr int kWarmUpPasses = 10;

const codecbench::Corpus& corpus() {
  static const codecbench::Corpus c = codecbench::loadCorpus();
  return c;
}

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Messages a second: passes of pass (over count messages), as many a trial
// as fill kTrialSeconds, the best of kTrials.
double bestRate(size_t count, const std::function<void()>& pass) {
  double start = cpuSeconds();
  for (int i = 0; i < kWarmUpPasses; ++i) pass();
  const double once = std::max((cpuSeconds() - start) / kWarmUpPasses, 1e-9);
  const int passes = std::max(1, static_cast<int>(kTrialSeconds / once));
  double best = 0;
  for (int t = 0; t < kTrials; ++t) {
    start = cpuSeconds();
    for (int i = 0; i < passes; ++i) pass();
    best = std::max(best, static_cast<double>(count) * passes / std::max(cpuSeconds() - start, 1e-9));
  }
  return best;
}

using codecbench::decode;
using codecbench::encode;

const std::vector<std::string>& messages(Encoding enc) {
  return enc == Encoding::Text ? corpus().text : corpus().ber;
}

const std::vector<std::string>& files(Encoding enc) {
  return enc == Encoding::Text ? corpus().textFiles : corpus().berFiles;
}

void report(benchmark::State& state, double rate, const char* megacoWhat, Encoding enc) {
  const double megaco = codecbench::megacoRate(megacoWhat, files(enc));
  state.counters["per_s"] = rate;
  state.counters["messages"] = static_cast<double>(messages(enc).size());
  if (megaco <= 0) return state.SkipWithError("megaco's rate could not be measured");
  state.counters["megaco_per_s"] = megaco;
  state.counters["vs_megaco"] = rate / megaco;
}

void decodeRow(benchmark::State& state, Encoding enc, const char* megacoWhat) {
  if (!corpus().why.empty()) return state.SkipWithError(corpus().why.c_str());
  const std::vector<std::string>& ms = messages(enc);
  CodecError err;
  // What the decoded messages hold while they live, all at once.
  std::vector<MgMgcoMsg*> held;
  const size_t before = mgkit::memStats().eventBytes.load();
  for (const std::string& m : ms) held.push_back(decode(enc, m, &err));
  const size_t bytes = mgkit::memStats().eventBytes.load() - before;
  const bool all = std::find(held.begin(), held.end(), nullptr) == held.end();
  for (MgMgcoMsg* msg : held) mgUtlDelMgMgcoMsg(msg);
  if (!all) return state.SkipWithError("a corpus message does not decode");
  double rate = 0, heldRate = 0;
  for (auto _ : state) {
    rate = bestRate(ms.size(), [&] {
      for (const std::string& m : ms) mgUtlDelMgMgcoMsg(decode(enc, m, &err));
    });
    // As a busy stack holds them: every message of the corpus alive at once
    // (queued for the application), then all freed.
    heldRate = bestRate(ms.size(), [&] {
      for (size_t i = 0; i < ms.size(); ++i) held[i] = decode(enc, ms[i], &err);
      for (MgMgcoMsg* msg : held) mgUtlDelMgMgcoMsg(msg);
    });
  }
  report(state, rate, megacoWhat, enc);
  state.counters["held_per_s"] = heldRate;
  state.counters["bytes_per_msg"] = static_cast<double>(bytes) / static_cast<double>(ms.size());
}

void encodeRow(benchmark::State& state, Encoding enc, const char* megacoWhat) {
  if (!corpus().why.empty()) return state.SkipWithError(corpus().why.c_str());
  CodecError err;
  std::vector<MgMgcoMsg*> msgs;
  for (const std::string& m : messages(enc)) msgs.push_back(decode(enc, m, &err));
  bool ok = std::find(msgs.begin(), msgs.end(), nullptr) == msgs.end();
  double rate = 0;
  for (auto _ : state)
    rate = bestRate(msgs.size(), [&] {
      for (MgMgcoMsg* msg : msgs) {
        std::string out;  // as the wire sends each message from a string of its own
        ok = ok && msg && encode(enc, *msg, &out, &err);
        benchmark::DoNotOptimize(out.data());
      }
    });
  for (MgMgcoMsg* msg : msgs) mgUtlDelMgMgcoMsg(msg);
  if (!ok) return state.SkipWithError("a corpus message does not encode");
  report(state, rate, megacoWhat, enc);
}

void BM_TextDecode(benchmark::State& state) { decodeRow(state, Encoding::Text, "text_decode"); }
void BM_TextEncode(benchmark::State& state) { encodeRow(state, Encoding::Text, "text_encode"); }
void BM_BinaryDecode(benchmark::State& state) { decodeRow(state, Encoding::Binary, "ber_decode"); }
void BM_BinaryEncode(benchmark::State& state) { encodeRow(state, Encoding::Binary, "ber_encode"); }

BENCHMARK(BM_TextDecode)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextEncode)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryDecode)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryEncode)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
