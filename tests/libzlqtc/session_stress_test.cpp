// Several threads creating, sharing and freeing sessions on two modules at
// once, with status reads and free by tag beside them; afterwards no module
// object, slot, port or application resource may be left. Meant to run
// under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "session_fixture.h"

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

}  // namespace
