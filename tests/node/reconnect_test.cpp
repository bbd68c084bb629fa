// The server frees every session of a connection when it closes. Sessions
// made on an earlier connection are dead: never shared, and freeing one
// ends its endpoints without reaching the server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "node_fixture.h"
#include "soap_link.h"
#include "soap_test_server.h"

namespace zlqtest {
namespace {

class ReconnectTest : public NodeTest {
 protected:
  void SetUp() override { start(server_.url()); }

  // Closes the server's side and waits until the client can tell.
  void drop_and_wait() {
    server_.drop_connection();
    for (int i = 0; i < 500 && zlqtc_node::link_current() != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(zlqtc_node::link_current(), 0u);
  }

  zlqtc_codec_reply_t create(const zlqtc_codec_request_t& req_in) {
    zlqtc_codec_request_t req = req_in;
    zlqtc_codec_reply_t reply{};
    EXPECT_EQ(zlqtc_create_transcoding_session(&req, &reply, 0), 0);
    return reply;
  }

  SoapTestServer server_;
};

TEST_F(ReconnectTest, SessionsOfTheLostConnectionAreDead) {
  const zlqtc_codec_reply_t s1 = create(request());
  const zlqtc_codec_reply_t s2 = create(request(ZLQTC_CODEC_PCMA));
  drop_and_wait();

  // The mirror of s1 is not shared: it gets its own session on a new connection.
  zlqtc_codec_reply_t fresh = create(mirror_of(request()));
  EXPECT_NE(fresh.codec_rtp_session_idx, s1.codec_rtp_session_idx);
  EXPECT_EQ(server_.creates(), 3);
  EXPECT_EQ(server_.connections(), 2);

  g_app.log.clear();
  zlqtc_codec_reply_t dead1 = s1, dead2 = s2;
  EXPECT_EQ(zlqtc_free_transcoding_session(&dead1), 0);
  EXPECT_EQ(zlqtc_free_transcoding_session(&dead2), 0);
  EXPECT_EQ(server_.frees(), 0);
  EXPECT_EQ(g_app.log, (std::vector<std::string>{"destroy h1", "destroy h2", "destroy h3", "destroy h4"}));

  EXPECT_EQ(zlqtc_free_transcoding_session(&fresh), 0);
  EXPECT_EQ(server_.freed(), std::vector<uint32_t>{fresh.codec_rtp_session_idx});
}

TEST_F(ReconnectTest, IdentityGivenAgainAfterReconnectFreesTheRightSession) {
  server_.on_create = [](const zlqtc_codec_request_t&, zlqtc_codec_reply_t* r) {
    r->codec_rtp_session_idx = 0x10001;
  };
  const zlqtc_codec_reply_t old_session = create(request());
  drop_and_wait();
  zlqtc_codec_reply_t new_session = create(request());  // same identity, other handles
  ASSERT_EQ(new_session.codec_rtp_session_idx, old_session.codec_rtp_session_idx);

  g_app.log.clear();
  EXPECT_EQ(zlqtc_free_transcoding_session(&new_session), 0);
  EXPECT_EQ(server_.frees(), 1);
  EXPECT_EQ(g_app.log, (std::vector<std::string>{"destroy h3", "destroy h4"}));

  zlqtc_codec_reply_t old_copy = old_session;
  EXPECT_EQ(zlqtc_free_transcoding_session(&old_copy), 0);
  EXPECT_EQ(server_.frees(), 1);
}

TEST_F(ReconnectTest, WithoutHandlesTheLiveSessionOfAnIdentityIsFreed) {
  g_app.port_writes_handle = false;  // an application that keeps no handles
  server_.on_create = [](const zlqtc_codec_request_t&, zlqtc_codec_reply_t* r) {
    r->codec_rtp_session_idx = 0x10001;
  };
  const zlqtc_codec_reply_t old_session = create(request());
  drop_and_wait();
  zlqtc_codec_reply_t new_session = create(request());
  ASSERT_EQ(new_session.codec_rtp_session_idx, old_session.codec_rtp_session_idx);

  EXPECT_EQ(zlqtc_free_transcoding_session(&new_session), 0);
  EXPECT_EQ(server_.frees(), 1);
  zlqtc_codec_reply_t old_copy = old_session;
  EXPECT_EQ(zlqtc_free_transcoding_session(&old_copy), 0);
  EXPECT_EQ(server_.frees(), 1);
}

TEST_F(ReconnectTest, FreeNeverOpensANewConnectionForAnOldSession) {
  zlqtc_codec_reply_t s1 = create(request());
  // The server goes away unnoticed: the free must not reach whoever answers
  // on a new connection.
  server_.drop_connection();
  zlqtc_free_transcoding_session(&s1);  // 0, or -1 when the close crosses the request
  EXPECT_EQ(server_.frees(), 0);
  EXPECT_EQ(server_.connections(), 1);
}

}  // namespace
}  // namespace zlqtest
