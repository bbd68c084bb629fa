// The layer's thread serves the wire's sockets: a user coupled by direct
// call gets a request on that thread, and while it is busy with it the
// transport's thread serves the sockets, so that repeats get their Pending
// and other requests wait for the user in order.
#include "layer_fixture.h"

namespace wiretest {
namespace {

std::string request(U32 id) {
  return "Transaction = " + std::to_string(id) + " { Context = - { Subtract = ROOT } }";
}
std::string reply(U32 id) { return "Reply = " + std::to_string(id) + " { Context = - { Subtract = ROOT } }"; }

class WireThreadTest : public LayerTest {
 protected:
  void TearDown() override {
    mgkit_test::holdTxnUpCalls(false);
    LayerTest::TearDown();
  }
};

TEST_F(WireThreadTest, WhileTheUserIsBusyTheSocketsAreServedAndWhatCameWaitsForIt) {
  start();
  mgkit_test::holdTxnUpCalls(true);
  peerSends(request(4));
  auto calls = upCalls(2);
  ASSERT_EQ(calls[1].transId, 4u);
  peerSends(request(4));
  EXPECT_EQ(said(peerGets()), "PN=4{}") << "a repeat while the user holds the request";
  peerSends(request(5));
  EXPECT_FALSE(peerGets(socktest::kQuietMs));
  EXPECT_EQ(mgkit_test::upCalls().size(), 2u) << "the next request waits for the user";

  mgkit_test::holdTxnUpCalls(false);
  calls = upCalls(3);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].transId, 5u);
  EXPECT_EQ(calls[1].thread, calls[2].thread) << "both on the layer's thread";
  EXPECT_NE(calls[1].thread, std::this_thread::get_id());
  ASSERT_EQ(userSends(reply(4)), ROK);
  EXPECT_EQ(said(peerGets()), "P=4{IA,C=-{S=ROOT}}") << "after its Pending the reply asks for the ack";
}

// Over TCP the frames of a connection are read by one thread at a time:
// the user must not hold it while the transport's thread has to serve.
TEST_F(WireThreadTest, OverTcpTooTheConnectionIsServedWhileTheUserIsBusy) {
  start({true});
  Socket c(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(c.connectTo("127.0.0.1", serverPort));
  mgkit_test::holdTxnUpCalls(true);
  ASSERT_TRUE(c.write(socktest::tpkt(kPeerHeader + request(4))));
  auto calls = upCalls(2);
  ASSERT_EQ(calls[1].transId, 4u);
  ASSERT_TRUE(c.write(socktest::tpkt(kPeerHeader + request(4))));
  EXPECT_EQ(said(c.readFrame()), "PN=4{}") << "a repeat while the user holds the request";
  mgkit_test::holdTxnUpCalls(false);
  ASSERT_EQ(userSends(reply(4)), ROK);
  EXPECT_EQ(said(c.readFrame()), "P=4{IA,C=-{S=ROOT}}");
}

TEST_F(WireThreadTest, RequestsOneAfterAnotherReachTheUserInOrderOnOneThread) {
  start();
  for (U32 id = 10; id < 40; ++id) {
    peerSends(request(id));
    ASSERT_TRUE(mgkit_test::waitUpCalls(id - 8));
    ASSERT_EQ(userSends(reply(id)), ROK);
    EXPECT_EQ(said(peerGets()), "P=" + std::to_string(id) + "{C=-{S=ROOT}}");
  }
  auto calls = upCalls(31);
  for (std::size_t i = 1; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].transId, 9 + i);
    EXPECT_EQ(calls[i].thread, calls[1].thread);
  }
}

}  // namespace
}  // namespace wiretest
