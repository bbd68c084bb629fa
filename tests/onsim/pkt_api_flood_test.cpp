// Frames that a module link admits but nobody waits for (stray data, control
// messages of no handled type) arrive in bursts from a module's MAC while
// threads open and close terminations on the emulated modules, pausing
// between commands so that nobody reads the socket for a while. Every
// command must get its answer, and the modules end with no object.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/module_frames.h"
#include "octosal.h"
#include "testsupport/raw_peer.h"
#include "testsupport/simnet.h"

namespace {

using modulesim::Bytes;
using octvc1::DefaultImage;

constexpr unsigned kModules = 2;
constexpr unsigned kThreadsPerModule = 2;
// About 8000 frames a second from each module's MAC, in bursts larger than
// a socket of the default size holds.
constexpr int kBurstFrames = 800;
constexpr unsigned kBurstEveryMs = 50;
constexpr auto kRunFor = std::chrono::milliseconds(2500);

// A frame from `module` to the host that no command waits for: a data frame
// or a control message of an unknown type, in turn.
Bytes StrayFrame(const zlqtest::Mac& host, const zlqtest::Mac& module, uint32_t n) {
  Bytes f(64, 0);
  std::copy(host.begin(), host.end(), f.begin());
  std::copy(module.begin(), module.end(), f.begin() + 6);
  f[12] = 0x52;
  f[13] = 0x00;
  if (n % 2 == 0) {
    modulesim::StoreBe32(&f[14], (1u << 24) | (64 - 14));  // data, format 1
  } else {
    modulesim::StoreBe32(&f[14], 64 - 14);
    modulesim::StoreBe32(&f[18], cOCTVC1_HOST_FIFO_ID);
    modulesim::StoreBe32(&f[modulesim::kMsg], 24);
    modulesim::StoreBe32(&f[modulesim::kMsg + 8], (2u << 29) | 0x00110001);  // type 2: nobody's
  }
  return f;
}

// Opens and closes terminations on one link until `stop`; the first failure.
tOCT_UINT32 OpenAndClose(zlqtest::PktApiLink* link, const std::atomic<bool>* stop, unsigned seed) {
  auto open = DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD>();
  open.aulAllowedVocoders[0] |= 1u << open.ulTxVocoderType;
  for (unsigned round = 0; !stop->load(); ++round) {
    tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_RSP opened{};
    if (tOCT_UINT32 rc = link->execute(open, &opened)) return rc;
    auto close = DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CMD>();
    close.hTerm = opened.hTerm;
    tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_RSP closed{};
    if (tOCT_UINT32 rc = link->execute(close, &closed)) return rc;
    // Long enough for the burst to fill an unread socket.
    OctOsalSleepMs(nullptr, (seed * 7 + round * 13) % 60);
  }
  return 0;
}

TEST(PktApiFlood, EveryCommandIsAnsweredThroughBurstsOfUnwantedFrames) {
  zlqtest::SimNet::Options options;
  options.modules = kModules;
  ZLQ_REQUIRE_SIMNET(sim, options);
  std::vector<std::unique_ptr<zlqtest::PktApiLink>> links;
  for (unsigned m = 0; m < kModules; ++m) {
    std::string why;
    links.push_back(zlqtest::PktApiLink::open(*sim, m, 0, &why));
    ASSERT_TRUE(links.back()) << why;
  }

  std::atomic<bool> stop{false};
  std::promise<bool> flooding;
  std::thread flood([&] {
    zlqtest::NetnsGuard in_peer(sim->net().peer_ns());
    rawpeer::RawPeer peer(sim->net().peer_if(), 0x5200);
    flooding.set_value(in_peer.ok() && peer.ok());
    if (!peer.ok()) return;
    std::vector<Bytes> frames;
    for (uint32_t n = 0; n < 2 * kModules; ++n)
      frames.push_back(StrayFrame(sim->host_mac(), sim->module_mac(n / 2), n));
    while (!stop) {
      for (int i = 0; i < kBurstFrames; ++i) peer.Send(frames[i % frames.size()]);
      OctOsalSleepMs(nullptr, kBurstEveryMs);
    }
  });
  if (!flooding.get_future().get()) {
    stop = true;
    flood.join();
    FAIL() << "no raw socket in the peer namespace";
  }

  std::vector<std::future<tOCT_UINT32>> workers;
  for (unsigned m = 0; m < kModules; ++m)
    for (unsigned t = 0; t < kThreadsPerModule; ++t)
      workers.push_back(std::async(std::launch::async, OpenAndClose, links[m].get(), &stop, m * 10 + t));
  std::this_thread::sleep_for(kRunFor);
  stop = true;
  for (auto& w : workers) EXPECT_EQ(w.get(), 0u);
  flood.join();

  for (unsigned m = 0; m < kModules; ++m)
    EXPECT_NE(sim->control("count " + std::to_string(m)).find("terms 0\n"), std::string::npos)
        << "module " << m;
  tOCTVC1_PKT_API_INST_STATS_PARMS stats{};
  ASSERT_EQ(OctVc1PktApiInstStats(links[0]->inst(), &stats), 0u);
  EXPECT_GT(stats.ulTotalPktDropDataCnt, 0u);  // the flood did reach the instance
  EXPECT_EQ(stats.ulTotalPktTimeoutCnt, 0u);
}

}  // namespace
