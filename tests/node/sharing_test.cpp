// A request for the reverse direction of a held session shares it: no
// exchange, no callback; the server frees it at the second free only.
#include <gtest/gtest.h>

#include "node_fixture.h"
#include "soap_test_server.h"

namespace zlqtest {
namespace {

// Checks how a second request for the opposite direction joins a session instead of making one.
// SetUp points the client at a scripted server and creates the first session, so each test starts
// with one create counted and an empty callback log. The tests then call create with a mirrored
// request and judge the outcome by the server's counters, the callback log and the replies.
class SharingTest : public NodeTest {
 protected:
  void SetUp() override {
    server_.on_create = [](const zlqtc_codec_request_t& req, zlqtc_codec_reply_t* r) {
      r->codec_module_session_idx = 1;
      r->codec_rtp_session_idx = 0x10005;
      r->a = {0xc0a80a0bu, 0xffffff00u, 40000, req.a.host_ip, 0xffffff00u, req.a.host_udp_port, 0};
      r->b = {0xc0a80a0bu, 0xffffff00u, 40002, req.b.host_ip, 0xffffff00u, req.b.host_udp_port, 18};
      r->tx_iana = 0;
      r->rx_iana = 18;
    };
    start(server_.url());
    req_ = request();
    ASSERT_EQ(zlqtc_create_transcoding_session(&req_, &first_, 0), 0);
    g_app.log.clear();
  }
  // Built before SetUp runs, so its port is known when start() takes the URL, and destroyed after
  // the fixture's TearDown.
  SoapTestServer server_;
  zlqtc_codec_request_t req_;
  zlqtc_codec_reply_t first_{};
};

TEST_F(SharingTest, MirrorGetsTheSessionCrossedWithoutExchangeOrCallback) {
  zlqtc_codec_request_t mirror = mirror_of(req_);
  mirror.a.host_ip = 0x0a0000feu;  // host endpoints are not compared
  zlqtc_codec_reply_t second{};
  ASSERT_EQ(zlqtc_create_transcoding_session(&mirror, &second, 0), 0);

  EXPECT_EQ(server_.creates(), 1);
  EXPECT_TRUE(g_app.log.empty());
  EXPECT_EQ(second.codec_rtp_session_idx, first_.codec_rtp_session_idx);
  EXPECT_EQ(second.codec_module_session_idx, first_.codec_module_session_idx);
  EXPECT_EQ(second.a.codec_udp_port, first_.b.codec_udp_port);
  EXPECT_EQ(second.b.codec_udp_port, first_.a.codec_udp_port);
  EXPECT_EQ(second.tx_fd, first_.rx_fd);
  EXPECT_EQ(second.rx_fd, first_.tx_fd);
  EXPECT_EQ(second.tx_iana, first_.rx_iana);
  EXPECT_EQ(second.rx_iana, first_.tx_iana);
  EXPECT_EQ(mirror.a.host_ip, 0x0a0000feu);  // request not written back
}

TEST_F(SharingTest, LastUserFreesOnServerAndDestroysOnceWhicheverFreesFirst) {
  for (bool creator_first : {true, false}) {
    SCOPED_TRACE(creator_first ? "creator frees first" : "mirror frees first");
    if (!creator_first) {  // a fresh session for the second round
      req_ = request();
      ASSERT_EQ(zlqtc_create_transcoding_session(&req_, &first_, 0), 0);
      g_app.log.clear();
    }
    // Taken as a baseline because the server's counter runs on through both rounds: 0 before the
    // first, 1 before the second.
    const int frees_before = server_.frees();
    zlqtc_codec_request_t mirror = mirror_of(req_);
    zlqtc_codec_reply_t second{};
    ASSERT_EQ(zlqtc_create_transcoding_session(&mirror, &second, 0), 0);

    zlqtc_codec_reply_t* order[2] = {&first_, &second};
    if (!creator_first) std::swap(order[0], order[1]);
    ASSERT_EQ(zlqtc_free_transcoding_session(order[0]), 0);
    EXPECT_EQ(server_.frees(), frees_before);
    EXPECT_TRUE(g_app.log.empty());
    ASSERT_EQ(zlqtc_free_transcoding_session(order[1]), 0);
    EXPECT_EQ(server_.frees(), frees_before + 1);
    // The handles are expected in the creator's order, tx before rx, even when the mirror, which
    // holds them crossed, frees last.
    EXPECT_EQ(g_app.log, (std::vector<std::string>{"destroy " + handle_name(first_.tx_fd),
                                                   "destroy " + handle_name(first_.rx_fd)}));
    // Nothing is left to free.
    EXPECT_EQ(zlqtc_free_transcoding_session(&first_), -1);
  }
}

TEST_F(SharingTest, ThirdReverseRequestWhileSharedGetsItsOwnSession) {
  // SetUp's create is already counted, so the two rounds get 0x10001 + 1 and 0x10001 + 2, never
  // the shared 0x10005.
  server_.on_create = nullptr;  // default identities, distinct from the shared one
  zlqtc_codec_request_t mirror = mirror_of(req_);
  zlqtc_codec_reply_t second{};
  ASSERT_EQ(zlqtc_create_transcoding_session(&mirror, &second, 0), 0);
  // A session that has lost one of its two users is not offered again: in round 1 its state is 3
  // and the request still reaches the server, as creates() going from 2 to 3 shows.
  for (int round = 0; round < 2; ++round) {  // state 2, then state 3 after one free
    zlqtc_codec_request_t third = mirror_of(req_);
    zlqtc_codec_reply_t own{};
    ASSERT_EQ(zlqtc_create_transcoding_session(&third, &own, 0), 0);
    EXPECT_NE(own.codec_rtp_session_idx, first_.codec_rtp_session_idx);
    EXPECT_EQ(server_.creates(), 2 + round);
    if (round == 0) {
      ASSERT_EQ(zlqtc_free_transcoding_session(&second), 0);
    }
  }
}

TEST_F(SharingTest, SameCodecBothWaysIsItsOwnMirror) {
  zlqtc_codec_request_t same = request(ZLQTC_CODEC_PCMU);
  // With codec and ms equal on both legs, swapping them changes nothing the match looks at, so an
  // identical request counts as the reverse one.
  same.b.ms = same.a.ms;
  zlqtc_codec_reply_t r1{}, r2{};
  server_.on_create = nullptr;
  ASSERT_EQ(zlqtc_create_transcoding_session(&same, &r1, 0), 0);
  zlqtc_codec_request_t again = request(ZLQTC_CODEC_PCMU);
  again.b.ms = again.a.ms;
  ASSERT_EQ(zlqtc_create_transcoding_session(&again, &r2, 0), 0);
  EXPECT_EQ(r2.codec_rtp_session_idx, r1.codec_rtp_session_idx);
  // One create from SetUp and one for r1; r2 was served from the table.
  EXPECT_EQ(server_.creates(), 2);
}

}  // namespace
}  // namespace zlqtest
