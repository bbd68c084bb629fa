// Many application threads create and free at once: the library lock keeps
// the table, the one connection and the callbacks in order.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "node_fixture.h"
#include "soap_test_server.h"

namespace zlqtest {
namespace {

class ConcurrencyTest : public NodeTest {};

TEST_F(ConcurrencyTest, ThreadsShareOneConnectionAndLeaveNothingBehind) {
  SoapTestServer server;
  start(server.url());
  constexpr int kThreads = 4, kRounds = 25;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&failures, t] {
      for (int i = 0; i < kRounds; ++i) {
        // Distinct codec pairs per thread: no request mirrors another's.
        zlqtc_codec_request_t req = request(ZLQTC_CODEC_PCMA + 10u * static_cast<uint32_t>(t));
        zlqtc_codec_reply_t reply{};
        if (zlqtc_create_transcoding_session(&req, &reply, 0) != 0 ||
            zlqtc_free_transcoding_session(&reply) != 0)
          ++failures;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(server.creates(), kThreads * kRounds);
  EXPECT_EQ(server.frees(), kThreads * kRounds);
  EXPECT_EQ(server.connections(), 1);
  for (const zlqtc_rtp_session_t& slot : zlqtc_rtp_session_table) ASSERT_EQ(slot.init, 0u);
}

}  // namespace
}  // namespace zlqtest
