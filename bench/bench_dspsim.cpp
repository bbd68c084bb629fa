// How many commands the emulator answers per second: in memory (the
// dispatcher alone), over a test network through raw packet sockets (one
// command in flight, or bursts), and through the packet API from several
// callers at once.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <memory>
#include <vector>

#include "zlq_wire/byte_order.h"
#include "dispatcher.h"
#include "zlq_wire/frame.h"
#include "octtransapi_eth.h"
#include "octvc1/octvc1_msg.hpp"
#include "state.h"
#include "testsupport/simnet.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Frame(const uint8_t to[6], const uint8_t from[6], uint32_t tid, bool resync) {
  auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>();
  cmd.Header.ulTransactionId = tid;
  cmd.Header.ulSessionId = 0x00010000;
  if (resync) cmd.Header.ul_Type_R_CmdId |= cOCTVC1_MSG_R_BIT;
  octvc1::HostToNet(cmd);
  Bytes out(octvc1::frame::kMaxFrameLen);
  auto routing = octvc1::frame::MakeDirectRouting(to, from);
  out.resize(octvc1::frame::BuildControlFrame({out.data(), out.size()}, routing, 0,
                                              {reinterpret_cast<uint8_t*>(&cmd), sizeof cmd}));
  return out;
}

void SetTid(Bytes& frame, uint32_t tid) { octvc1::StoreBe32(frame.data() + 34, tid); }

void BM_DispatchInMemory(benchmark::State& bench) {
  dspsim::State state;
  dspsim::MacAddress base{{0x02, 0x5A, 0x51, 0x4D, 0, 0}};
  state.modules.emplace_back(0, dspsim::ModuleMac(base, 0, 0), dspsim::ModuleMac(base, 0, 1));
  size_t sent = 0;
  state.send = [&](const uint8_t*, size_t) { return ++sent, true; };
  const uint8_t host[6] = {2, 0, 0, 0, 0, 1};
  Bytes frame = Frame(state.modules[0].mac(0).data(), host, 0, true);
  uint32_t tid = 0;
  for (auto _ : bench) {
    SetTid(frame, tid++);
    dspsim::HandleFrame(state, frame.data(), frame.size());
  }
  if (sent != tid) bench.SkipWithError("a command went unanswered");
  bench.SetItemsProcessed(static_cast<int64_t>(tid));
}
BENCHMARK(BM_DispatchInMemory);

// A test network with one emulated module and the packet API's transport on
// its host side.
struct WireBench {
  std::unique_ptr<zlqtest::SimNet> sim;
  std::unique_ptr<zlqtest::NetnsGuard> in_host;
  tPOCT_VOID transport = nullptr;
  Bytes frame, reply = Bytes(octvc1::frame::kMaxFrameLen);
  uint32_t tid = 0, lost = 0;

  bool Open(benchmark::State& bench) {
    std::string why;
    sim = zlqtest::SimNet::create(&why);
    if (!sim) return bench.SkipWithError(why.c_str()), false;
    in_host = std::make_unique<zlqtest::NetnsGuard>(sim->host_ns());
    tOCTTRANSAPI_ETH_OPEN parms{};
    std::memcpy(parms.MacAddress.abyMacAddress, sim->host_mac().data(), 6);
    parms.usEtherType = cOCTVC1_ETHERTYPE;
    if (OctTransApiEthOpen(nullptr, &parms, &transport) != 0)
      return bench.SkipWithError("no transport"), false;
    frame = Frame(sim->module_mac(0).data(), sim->host_mac().data(), 0, true);
    return true;
  }
  ~WireBench() {
    if (transport) OctTransApiEthClose(transport);
  }
  void Send() {
    SetTid(frame, tid++);
    OctTransApiEthSend(transport, nullptr, frame.data(), static_cast<tOCT_UINT32>(frame.size()));
  }
  void Receive() {
    tOCT_UINT32 ready = 0;
    if (OctTransApiEthSelect(nullptr, 1000, 1, &transport, &ready) <= 0 ||
        OctTransApiEthRecv(transport, 0, reply.data(), static_cast<tOCT_UINT32>(reply.size())) <= 0)
      ++lost;
  }
  void Finish(benchmark::State& bench) {
    if (lost) bench.SkipWithError("a command went unanswered");
    bench.SetItemsProcessed(static_cast<int64_t>(tid));
  }
};

// One command in flight: the round trip through both packet sockets.
void BM_RoundTripOverTestNetwork(benchmark::State& bench) {
  WireBench w;
  if (!w.Open(bench)) return;
  for (auto _ : bench) {
    w.Send();
    w.Receive();
  }
  w.Finish(bench);
}
BENCHMARK(BM_RoundTripOverTestNetwork)->UseRealTime();

// Many callers at once: a burst of commands, then their answers.
void BM_BurstOverTestNetwork(benchmark::State& bench) {
  WireBench w;
  if (!w.Open(bench)) return;
  const int64_t burst = bench.range(0);
  for (auto _ : bench) {
    for (int64_t i = 0; i < burst; ++i) w.Send();
    for (int64_t i = 0; i < burst; ++i) w.Receive();
  }
  w.Finish(bench);
}
BENCHMARK(BM_BurstOverTestNetwork)->Arg(64)->UseRealTime();

// Callers, each on its own module link (a packet-API instance each, as
// library mode opens them), executing commands through the packet API
// against one emulator with one module per caller; range(1) 1: the emulator
// serves each module on a thread of its own.
void BM_ExecuteThroughPacketApi(benchmark::State& bench) {
  const unsigned callers = static_cast<unsigned>(bench.range(0));
  zlqtest::SimNet::Options options;
  options.modules = callers;
  options.parallel = bench.range(1) != 0;
  std::string why;
  auto sim = zlqtest::SimNet::create(options, &why);
  if (!sim) return bench.SkipWithError(why.c_str());
  std::vector<std::unique_ptr<zlqtest::PktApiLink>> links;
  for (unsigned m = 0; m < callers; ++m) {
    links.push_back(zlqtest::PktApiLink::open(*sim, m, 0, &why));
    if (!links.back()) return bench.SkipWithError(why.c_str());
  }
  constexpr int kPerCaller = 200;
  std::atomic<int> failed{0};
  for (auto _ : bench) {
    std::vector<std::thread> threads;
    for (auto& link : links)
      threads.emplace_back([&link, &failed] {
        tOCTVC1_MAIN_MSG_REGISTER_READ_RSP rsp{};
        for (int i = 0; i < kPerCaller; ++i)
          if (link->execute(octvc1::DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), &rsp) != 0) ++failed;
      });
    for (auto& t : threads) t.join();
  }
  if (failed) bench.SkipWithError("a command failed");
  bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations()) * kPerCaller * callers);
}
BENCHMARK(BM_ExecuteThroughPacketApi)
    ->ArgsProduct({{1, 4}, {0, 1}})
    ->ArgNames({"callers", "parallel"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
