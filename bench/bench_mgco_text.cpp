// The H.248 text codec over the corpus of tests/mgkit/corpus/text: messages
// decoded and encoded per second, beside Erlang/OTP megaco's rates over the
// same messages, measured just before ours in the same run (timed inside its
// runtime by tests/mgkit/oracle/megaco_text.escript, without its start-up),
// and the event memory a decoded message holds. Both sides report the best
// of a few trials, so that a busy machine slows neither side alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "codec/mgco_codec.h"
#include "mem_stats.h"
#include "mgkit/mgco_utl.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTrials = 5;
constexpr double kTrialSeconds = 0.1;
// megaco's passes over the corpus a trial: about a tenth of a second each.
constexpr int kMegacoDecodePasses = 50;
constexpr int kMegacoEncodePasses = 300;

std::vector<fs::path> corpusFiles() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(ZLQ_TEXT_CORPUS))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// megaco's run for what ("decode" or "encode"): its rate, and the messages
// it handles (all it both reads and writes), which ours then runs too.
// Without escript or megaco: the whole corpus and no rate.
struct Megaco {
  double rate = 0;
  std::vector<std::string> messages;
};

Megaco megaco(const char* what, int passes) {
  Megaco m;
  std::vector<fs::path> files;
  std::string cmd =
      std::string("escript '" ZLQ_MEGACO_TEXT_ESCRIPT "' bench ") + what + " " + std::to_string(passes);
  for (const fs::path& p : corpusFiles()) cmd += " '" + p.string() + "'";
  if (FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r")) {
    char name[16];
    char value[4096];
    while (std::fscanf(p, "%15s %4095s", name, value) == 2) {
      if (std::string(name) == "file")
        files.push_back(value);
      else if (std::string(name) == what)
        m.rate = std::atof(value);
    }
    pclose(p);
  }
  if (m.rate == 0) files = corpusFiles();
  for (const fs::path& p : files) m.messages.push_back(readFile(p));
  return m;
}

// The best rate, in messages a second, of a few trials of pass (which runs
// count messages), each as long as kTrialSeconds.
double bestRate(size_t count, const std::function<void()>& pass) {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  pass();
  double once = std::chrono::duration<double>(Clock::now() - start).count();
  int passes = std::max(1, static_cast<int>(kTrialSeconds / std::max(once, 1e-9)));
  double best = 0;
  for (int t = 0; t < kTrials; ++t) {
    start = Clock::now();
    for (int i = 0; i < passes; ++i) pass();
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    best = std::max(best, static_cast<double>(count) * passes / took);
  }
  return best;
}

void report(benchmark::State& state, const char* what, double rate, const Megaco& m) {
  state.counters[std::string(what) + "_per_s"] = rate;
  state.counters["messages"] = static_cast<double>(m.messages.size());
  if (m.rate == 0) return;
  state.counters[std::string("megaco_") + what + "_per_s"] = m.rate;
  state.counters[std::string(what) + "_vs_megaco"] = rate / m.rate;
}

MgMgcoMsg* decode(const std::string& m) {
  return mgkit::codec::decodeText(reinterpret_cast<const U8*>(m.data()), m.size(), nullptr);
}

void BM_TextDecode(benchmark::State& state) {
  const Megaco m = megaco("decode", kMegacoDecodePasses);
  size_t bytes = 0, events = 0;
  for (const std::string& text : m.messages) {
    size_t before = mgkit::memStats().eventBytes.load();
    MgMgcoMsg* msg = decode(text);
    if (!msg) return state.SkipWithError("a corpus message does not decode");
    events += mgkit::memStats().eventBytes.load() - before;
    bytes += text.size();
    mgUtlDelMgMgcoMsg(msg);
  }
  double rate = 0;
  for (auto _ : state)
    rate = bestRate(m.messages.size(), [&] {
      for (const std::string& text : m.messages) mgUtlDelMgMgcoMsg(decode(text));
    });
  report(state, "decode", rate, m);
  state.counters["message_bytes"] = static_cast<double>(bytes) / m.messages.size();
  state.counters["event_bytes_per_msg"] = static_cast<double>(events) / m.messages.size();
}

void BM_TextEncode(benchmark::State& state) {
  const Megaco m = megaco("encode", kMegacoEncodePasses);
  std::vector<MgMgcoMsg*> msgs;
  for (const std::string& text : m.messages) msgs.push_back(decode(text));
  std::string out;
  bool ok = true;
  double rate = 0;
  for (auto _ : state)
    rate = bestRate(msgs.size(), [&] {
      for (MgMgcoMsg* msg : msgs) {
        ok = ok && msg && mgkit::codec::encodeText(*msg, &out, nullptr);
        benchmark::DoNotOptimize(out.data());
      }
    });
  for (MgMgcoMsg* msg : msgs) mgUtlDelMgMgcoMsg(msg);
  if (!ok) return state.SkipWithError("a corpus message does not encode");
  report(state, "encode", rate, m);
}

BENCHMARK(BM_TextDecode)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextEncode)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
