// The kit's binary H.248 codec over the corpus of tests/mgkit/ber_corpus in
// BER (as megaco writes it), in messages per second of processor time, with
// megaco's own BER rates from the same run beside them (processor time of
// its runtime, without its start-up) and the memory a decoded message
// holds. Counters: per_s, megaco_per_s, ratio_to_megaco (goal: 20 or more),
// bytes_per_message.
#include <benchmark/benchmark.h>
#include <time.h>

#include <string>
#include <vector>

#include "codec/mgco_codec.h"
#include "mem_stats.h"
#include "mgkit/mgco_utl.h"
#include "testsupport/escript_oracle.h"

namespace {

// Rounds megaco times over the corpus: enough for a steady rate.
constexpr int kMegacoRounds = 300;

struct Corpus {
  std::vector<std::string> ber;
  double megacoDecode = 0, megacoEncode = 0;
  std::string why;  // empty when loaded
};

const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus c;
    if (!mgtest::oracleAvailable(MGKIT_BER_ORACLE, "megaco")) {
      c.why = "escript or erlang-megaco missing";
      return c;
    }
    mgtest::TempDir tmp;
    std::vector<std::string> args = {"encode", tmp.path().string()}, out;
    for (const auto& p : mgtest::filesIn(MGKIT_BER_CORPUS, ".txt")) args.push_back(p.string());
    if (!mgtest::runEscript(MGKIT_BER_ORACLE, args, &out)) c.why = "megaco could not encode the corpus";
    std::vector<std::string> bench = {"bench", std::to_string(kMegacoRounds)};
    for (const auto& p : mgtest::filesIn(tmp.path(), ".ber")) {
      c.ber.push_back(mgtest::readWhole(p));
      bench.push_back(p.string());
    }
    out.clear();
    if (!mgtest::runEscript(MGKIT_BER_ORACLE, bench, &out)) c.why = "megaco's benchmark failed";
    for (const mgtest::OracleLine& l : mgtest::verdicts(out)) {
      if (l.verdict == "decode_per_sec") c.megacoDecode = std::stod(l.name);
      if (l.verdict == "encode_per_sec") c.megacoEncode = std::stod(l.name);
    }
    return c;
  }();
  return c;
}

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void report(benchmark::State& state, size_t messages, double seconds, double megaco) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * messages));
  const double rate = static_cast<double>(state.iterations() * messages) / seconds;
  state.counters["per_s"] = rate;
  state.counters["megaco_per_s"] = megaco;
  state.counters["ratio_to_megaco"] = rate / megaco;
}

void BM_BinaryDecode(benchmark::State& state) {
  const Corpus& c = corpus();
  if (!c.why.empty()) return state.SkipWithError(c.why.c_str());
  mgkit::codec::CodecError err;
  const double start = cpuSeconds();
  for (auto _ : state)
    for (const std::string& m : c.ber) {
      MgMgcoMsg* msg = mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(m.data()), m.size(), &err);
      if (!msg) return state.SkipWithError("a corpus message does not decode");
      mgUtlDelMgMgcoMsg(msg);
    }
  report(state, c.ber.size(), cpuSeconds() - start, c.megacoDecode);

  // What the decoded messages hold while they live.
  std::vector<MgMgcoMsg*> held;
  const size_t before = mgkit::memStats().eventBytes.load();
  for (const std::string& m : c.ber)
    held.push_back(mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(m.data()), m.size(), &err));
  state.counters["bytes_per_message"] =
      static_cast<double>(mgkit::memStats().eventBytes.load() - before) / static_cast<double>(held.size());
  for (MgMgcoMsg* msg : held) mgUtlDelMgMgcoMsg(msg);
}
BENCHMARK(BM_BinaryDecode)->Unit(benchmark::kMicrosecond);

void BM_BinaryEncode(benchmark::State& state) {
  const Corpus& c = corpus();
  if (!c.why.empty()) return state.SkipWithError(c.why.c_str());
  mgkit::codec::CodecError err;
  std::vector<MgMgcoMsg*> msgs;
  for (const std::string& m : c.ber)
    msgs.push_back(mgkit::codec::decodeBinary(reinterpret_cast<const U8*>(m.data()), m.size(), &err));
  std::string out;
  const double start = cpuSeconds();
  for (auto _ : state)
    for (MgMgcoMsg* msg : msgs)
      if (!msg || !mgkit::codec::encodeBinary(*msg, &out, &err)) return state.SkipWithError("a message does not encode");
  report(state, msgs.size(), cpuSeconds() - start, c.megacoEncode);
  for (MgMgcoMsg* msg : msgs) mgUtlDelMgMgcoMsg(msg);
}
BENCHMARK(BM_BinaryEncode)->Unit(benchmark::kMicrosecond);

}  // namespace
