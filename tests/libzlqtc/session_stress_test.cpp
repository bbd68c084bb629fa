// Several threads creating, sharing and freeing sessions on two modules at
// once, with status reads and free by tag beside them; afterwards no module
// object, slot, port or application resource may be left. Meant to run
// under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "context/event_recv_seam.h"
#include "context/module_link.h"
#include "octvc1/octvc1_main.h"
#include "scripted_link.h"
#include "session_fixture.h"
#include "zlqtc/zlqtc_modules.h"
#include "zlqtc/zlqtc_poll.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 100;

class SessionStress : public zlqtest::SessionTest {};

TEST_F(SessionStress, ThreadsCreateShareAndFreeLeavingNothing) {
  AddModules(2);
  std::atomic<int> failures{0};
  std::atomic<bool> done{false};

  auto worker = [&](int t) {
    std::mt19937 rng(static_cast<unsigned>(t));
    const std::uint64_t tag = 100u + static_cast<std::uint64_t>(t);
    // Odd threads use pairs every thread may mirror; even threads a packet
    // time of their own, so free by tag ends only their own sessions.
    const std::uint32_t own_ms = 10u * static_cast<std::uint32_t>(t + 1);
    for (int round = 0; round < kRounds; ++round) {
      std::vector<zlqtc_codec_reply_t> held;
      const int count = 1 + static_cast<int>(rng() % 3);
      for (int i = 0; i < count; ++i) {
        const bool forward = rng() % 2 == 0;
        const std::uint32_t ms = t % 2 == 1 ? 20u : own_ms;
        zlqtc_codec_request_t request = forward ? Request(ZLQTC_CODEC_PCMU, ms, ZLQTC_CODEC_G729AB, ms, tag)
                                                : Request(ZLQTC_CODEC_G729AB, ms, ZLQTC_CODEC_PCMU, ms, tag);
        zlqtc_codec_reply_t reply{};
        if (zlqtc_create_transcoding_session(&request, &reply, 0) != 0) {
          ++failures;
          continue;
        }
        held.push_back(reply);
        zlqtc_rtp_stats_t stats;
        zlqtc_rtp_get_status(reply.codec_rtp_session_idx, static_cast<int>(rng() % 2), &stats);
      }
      if (t % 2 == 0 && round % 2 == 0) {
        zlqtc_free_transcoding_sessions_by_tag(tag);
        continue;
      }
      for (zlqtc_codec_reply_t& reply : held) {
        if (zlqtc_free_transcoding_session(&reply) != 0) ++failures;
      }
    }
  };
  // Reads what other threads change, without their locks.
  auto watcher = [&] {
    while (!done) {
      for (std::uint32_t slot = 1; slot <= 4; ++slot) {
        if (zlqtc_all_free_sanity_check() < 0) ++failures;
        for (std::uint32_t module = 1; module <= 2; ++module) {
          zlqtc_rtp_stats_t stats;
          zlqtc_rtp_get_status(module << 16 | slot, 0, &stats);
        }
      }
      // Each pass logs every live slot: spinning would only grow the log.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  };

  std::thread watch(watcher);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(worker, t);
  for (std::thread& th : threads) th.join();
  done = true;
  watch.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(fake.LiveObjects(), 0u);
  EXPECT_EQ(app.Outstanding(), 0u);
  EXPECT_EQ(zlqtc_all_free_sanity_check(), 0);
  for (std::uint16_t id : {1, 2}) {
    EXPECT_TRUE(PortsAllFree(Module(id)));
    EXPECT_EQ(Module(id).session_limit.load(), 0);
  }
  EXPECT_FALSE(CommandModules(cOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CID).empty());
}

// Every 8th look finds a CPU report below the threshold; the others find
// nothing.
tOCT_UINT32 QuietModules(tPOCTVC1_PKT_API_INST, tOCTVC1_PKT_API_INST_RECV_PARMS* parms) {
  static std::atomic<unsigned> looks{0};
  if (++looks % 8 != 0) return cOCTVC1_PKT_API_RC_TIMEOUT;
  tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT evt{};
  evt.Header.ulLength = sizeof evt;
  evt.Header.ulEventId = cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID;
  evt.ulProcessCpuUsagePercent = 10;
  OctVc1EvtHostToNet(&evt, sizeof evt);
  std::memcpy(parms->pPayload, &evt, std::min<std::size_t>(sizeof evt, parms->ulMaxPayloadLength));
  parms->RcvPktType = cOCTVC1_PKT_API_RCV_PKT_TYPE_EVENT;
  parms->ulRcvPayloadLength = sizeof evt;
  parms->Info.Evt.ulEvtId = cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID;
  return 0;
}

// The poll, resets of module 3 (made ready again after each, as activation
// would) and every accessor run beside threads that create and free. No
// create may fail (modules 1 and 2 stay in service) and nothing may be left.
TEST_F(SessionStress, PollResetsAndAccessorsBesideCreatesAndFrees) {
  constexpr int kCreators = 6;
  constexpr int kCreatorRounds = 60;
  constexpr int kResets = 40;
  AddModules(3);
  fake::Wire wire;
  tOCTVOCSAMPLES_APP_CTX& resettable = Module(3);
  ASSERT_TRUE(zlqtest::OpenScriptedLink(wire, &resettable, 5));
  for (std::uint16_t id = 1; id <= 3; ++id) Module(id).max_cpu_threshold = 90;
  zlq_set_inst_recv_for_test(&QuietModules);
  std::atomic<int> failures{0};
  std::atomic<int> creators_left{kCreators};

  auto creator = [&](int t) {
    std::mt19937 rng(static_cast<unsigned>(t));
    for (int round = 0; round < kCreatorRounds; ++round) {
      std::vector<zlqtc_codec_reply_t> held;
      for (int i = 0, n = 1 + static_cast<int>(rng() % 3); i < n; ++i) {
        zlqtc_codec_request_t request = PcmuToG729(200u + static_cast<std::uint64_t>(t));
        zlqtc_codec_reply_t reply{};
        if (zlqtc_create_transcoding_session(&request, &reply, 0) != 0) {
          ++failures;
          continue;
        }
        held.push_back(reply);
      }
      for (zlqtc_codec_reply_t& reply : held) {
        if (zlqtc_free_transcoding_session(&reply) != 0) ++failures;
      }
    }
    --creators_left;
  };
  auto poller = [&] {
    while (creators_left > 0) {
      zlqtc_poll();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  };
  auto resetter = [&] {
    for (int i = 0; i < kResets && creators_left > 0; ++i) {
      if (zlqtc_module_reset(3) != 0) ++failures;
      resettable.host_ready = 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  auto reader = [&] {
    while (creators_left > 0) {
      for (std::uint16_t id = 1; id <= 3; ++id) {
        char firmware[48];
        int capacity = 0, port = 0;
        if (zlqtc_module_get_sw_version(id, firmware, sizeof firmware) != 0) ++failures;
        if (zlqtc_module_get_capacity(id, &capacity) != 0) ++failures;
        zlqtc_is_module_active(id);
        zlqtc_module_get_eth_port(id, &port);
        if (zlqtc_module_mac(id)[0] == '\0') ++failures;
      }
    }
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < kCreators; ++t) threads.emplace_back(creator, t);
  threads.emplace_back(poller);
  threads.emplace_back(resetter);
  threads.emplace_back(reader);
  threads.emplace_back(reader);
  for (std::thread& th : threads) th.join();
  zlq_set_inst_recv_for_test(nullptr);
  zlq_close_link_record(&resettable.PktApiInfo);

  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(fake.LiveObjects(), 0u);
  EXPECT_EQ(app.Outstanding(), 0u);
  EXPECT_EQ(zlqtc_all_free_sanity_check(), 0);
  EXPECT_FALSE(wire.Next(0).empty()) << "resets went out";
}

}  // namespace
