// The layer's thread serves the exchange's sockets: a user coupled by direct
// call gets a request on that thread, straight from what it read, over UDP
// and TCP; while it is busy with it the transport's thread serves the
// sockets, so that repeats get their Pending and other requests wait for
// the user in order.
#include "layer_fixture.h"

namespace exchangetest {
namespace {

std::string request(U32 id) {
  return "Transaction = " + std::to_string(id) + " { Context = - { Subtract = ROOT } }";
}
std::string reply(U32 id) { return "Reply = " + std::to_string(id) + " { Context = - { Subtract = ROOT } }"; }

class ExchangeThreadTest : public LayerTest {
 protected:
  void TearDown() override {
    mgkit_test::holdTxnUpCalls(false);
    LayerTest::TearDown();
  }
};

TEST_F(ExchangeThreadTest, WhileTheUserIsBusyTheSocketsAreServedAndWhatCameWaitsForIt) {
  start();
  mgkit_test::holdTxnUpCalls(true);
  peerSends(request(4));
  auto calls = upCalls(2);
  ASSERT_EQ(calls[1].transId, 4u);
  peerSends(request(4));
  EXPECT_EQ(said(peerGets()), "PN=4{}") << "a repeat while the user holds the request";
  // The layer's own Pendings for 4 may come too, on a slow machine.
  auto besidesPendingsOf4 = [&](int ms) {
    for (;;) {
      auto got = peerGets(ms);
      if (!got || said(got) != "PN=4{}") return got;
    }
  };
  peerSends(request(5));
  EXPECT_FALSE(besidesPendingsOf4(socktest::kQuietMs));
  EXPECT_EQ(mgkit_test::upCalls().size(), 2u) << "the next request waits for the user";

  mgkit_test::holdTxnUpCalls(false);
  calls = upCalls(3);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].transId, 5u);
  EXPECT_EQ(calls[1].thread, calls[2].thread) << "both on the layer's thread";
  EXPECT_NE(calls[1].thread, std::this_thread::get_id());
  ASSERT_EQ(userSends(reply(4)), ROK);
  EXPECT_EQ(said(besidesPendingsOf4(socktest::kArrivesMs)), "P=4{IA,C=-{S=ROOT}}")
      << "after its Pending the reply asks for the ack";
}

// Over TCP the frames of a connection are read by one thread at a time:
// the user must not hold it while the transport's thread has to serve.
TEST_F(ExchangeThreadTest, OverTcpTooTheConnectionIsServedWhileTheUserIsBusy) {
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

// Frames read together go up in their order: the ones after the first wait
// for the user, and what the transport's thread reads meanwhile waits for
// them.
TEST_F(ExchangeThreadTest, OverTcpFramesReadTogetherGoUpInTheirOrder) {
  start({true});
  Socket c(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(c.connectTo("127.0.0.1", serverPort));
  mgkit_test::holdTxnUpCalls(true);
  ASSERT_TRUE(c.write(socktest::tpkt(kPeerHeader + request(4)) + socktest::tpkt(kPeerHeader + request(5))));
  auto calls = upCalls(2);
  ASSERT_EQ(calls[1].transId, 4u);
  ASSERT_TRUE(c.write(socktest::tpkt(kPeerHeader + request(6))));
  usleep(50000);  // the transport's thread has taken the connection back and read it
  mgkit_test::holdTxnUpCalls(false);
  calls = upCalls(4);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[2].transId, 5u);
  EXPECT_EQ(calls[3].transId, 6u);
}

// A request the user answers at once goes up straight from what the
// layer's thread read, over either transport: no message to its task, no
// other thread woken. (The layer's thread takes the sockets soon after its
// configuration; until then requests go up through its task.)
class OverEachTransport : public ExchangeThreadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OverEachTransport, RequestsOneAfterAnotherGoUpAtOnceInOrderOnOneThread) {
  const bool tcp = GetParam();
  start({tcp});
  std::unique_ptr<Socket> client;  // TCP: the peer's connection to the server
  if (tcp) {
    client = std::make_unique<Socket>(AF_INET, SOCK_STREAM, "127.0.0.1");
    ASSERT_TRUE(client->connectTo("127.0.0.1", serverPort));
  }
  U32 id = 1;
  auto answered = [&] {
    if (tcp)
      EXPECT_TRUE(client->write(socktest::tpkt(kPeerHeader + request(id))));
    else
      peerSends(request(id));
    std::vector<UpCall> calls;
    auto mine = [&] {
      calls = mgkit_test::upCalls();
      return !calls.empty() && calls.back().event == EVTMGTMGCOTXNIND && calls.back().transId == id;
    };
    for (int waited = 0; waited < 5000 && !mine(); ++waited) usleep(1000);
    EXPECT_EQ(userSends(reply(id)), ROK);
    EXPECT_EQ(said(tcp ? client->readFrame() : peerGets()), "P=" + std::to_string(id) + "{C=-{S=ROOT}}");
    return mine() && calls.back().atOnce;
  };
  for (; id < 100 && !answered(); ++id) usleep(1000);
  std::vector<UpCall> calls;
  for (const U32 last = ++id + 30; id < last; ++id) {
    ASSERT_TRUE(answered()) << id;
    calls.push_back(mgkit_test::upCalls().back());
  }
  for (const UpCall& c : calls) EXPECT_EQ(c.thread, calls[0].thread);
}

INSTANTIATE_TEST_SUITE_P(Transports, OverEachTransport, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Tcp" : "Udp"); });

}  // namespace
}  // namespace exchangetest
