// The wire over TCP: a connection to the peer for our first request, its
// requests and replies as TPKT frames on it, a reply kept when its
// connection is gone, connections of no peer refused, a garbage stream
// that ends its own connection only, and a refused connection logged.
#include <unistd.h>

#include <algorithm>

#include "app_hooks.h"
#include "wire_fixture.h"

namespace wiretest {
namespace {

std::string from(const std::string& body) { return kPeerHeader + body; }

TEST_F(WireTest, OverTcpOurRequestOpensTheConnectionBothSidesUse) {
  start({true});
  ASSERT_EQ(userSends("MEGACO/1 [127.0.0.1]:3000\nT 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 1\n") << "framed with TPKT on a connection the layer made";
  peerSends(from("P 1\nT 6\n"));
  auto calls = upCalls(2);
  EXPECT_EQ(calls[0].event, EVTMGTSTAIND);
  EXPECT_EQ(calls[1].transId, 1u);
  EXPECT_EQ(calls[1].status, MGT_TXNREPLY) << "the reply first, then the request";
  ASSERT_EQ(userSends("MEGACO/1 [127.0.0.1]:3000\nP 6\n"), ROK);
  EXPECT_EQ(body(peerGets()), "P 6\n") << "back on the same connection";
}

TEST_F(WireTest, AGarbageStreamEndsItsConnectionOnly) {
  start({true});
  // The peer connects to the layer's listening server.
  auto first = std::make_unique<Socket>(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(first->connectTo("127.0.0.1", serverPort));
  ASSERT_TRUE(first->write(socktest::tpkt(from("T 3\n"))));
  EXPECT_EQ(upCalls(2)[1].transId, 3u);
  ASSERT_TRUE(first->write("GET / HTTP/1.0\r\n\r\n"));
  EXPECT_TRUE(first->closedByPeer()) << "not a TPKT stream: closed";

  Socket second(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(second.connectTo("127.0.0.1", serverPort));
  ASSERT_TRUE(second.write(socktest::tpkt(from("T 4\n"))));
  auto calls = upCalls(5);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[2].status, MGT_STA_PEER_DOWN) << "its connection lost";
  EXPECT_EQ(calls[3].status, MGT_STA_PEER_UP) << "connected again";
  EXPECT_EQ(calls[4].transId, 4u) << "the server serves on";
  ASSERT_EQ(userSends("MEGACO/1 [127.0.0.1]:3000\nP 4\n"), ROK);
  EXPECT_EQ(body(second.readFrame()), "P 4\n");

  Socket stranger(AF_INET, SOCK_STREAM, "127.0.0.2");
  ASSERT_TRUE(stranger.connectTo("127.0.0.1", serverPort));
  EXPECT_TRUE(stranger.closedByPeer()) << "no configured peer: refused";
  EXPECT_EQ(wire().dropped().refusedConns, 1u);
}

TEST_F(WireTest, ARefusedConnectionIsLoggedWithTheReasonTheSystemGave) {
  start({true});
  // A port that refuses: bound, never listening.
  Socket closed(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(ok(configurePeer(kPeerId, closed.port())));
  mgkit_test::clearConsole();
  ASSERT_EQ(userSends("MEGACO/1 [127.0.0.1]:3000\nT 0\n"), ROK);
  const std::string said = "MG: TCP connection with [127.0.0.1]:" + std::to_string(closed.port()) +
                           " ended: socket error (Connection refused)";
  std::vector<std::string> lines;
  for (int waited = 0; waited < 2000; waited += 10) {
    lines = mgkit_test::consoleLines();
    if (std::find(lines.begin(), lines.end(), said) != lines.end()) break;
    ::usleep(10000);
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end()) << ::testing::PrintToString(lines);
}

// The reply finds the request's connection gone: it is kept, and the
// repeat on the peer's new connection gets it; the request runs once.
TEST_F(WireTest, AReplyWhoseConnectionIsGoneGoesToTheRepeat) {
  start({true});
  auto first = std::make_unique<Socket>(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(first->connectTo("127.0.0.1", serverPort));
  ASSERT_TRUE(first->write(socktest::tpkt(from("T 5\n"))));
  EXPECT_EQ(upCalls(2)[1].transId, 5u);
  first.reset();
  EXPECT_EQ(upCalls(3)[2].status, MGT_STA_PEER_DOWN) << "the layer saw it go";

  EXPECT_EQ(userSends("MEGACO/1 [127.0.0.1]:3000\nP 5\n"), ROK) << "taken, though it could not go";
  Socket second(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(second.connectTo("127.0.0.1", serverPort));
  ASSERT_TRUE(second.write(socktest::tpkt(from("T 5\n"))));
  EXPECT_EQ(body(second.readFrame()), "P 5\n") << "the reply, not a Pending";
  auto calls = upCalls(4);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[3].status, MGT_STA_PEER_UP);
  ASSERT_TRUE(second.write(socktest::tpkt(from("T 6\n"))));
  calls = upCalls(5);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[4].transId, 6u) << "T 5 did not come up again";
}

TEST_F(WireTest, AFrameThatDoesNotDecodeIsAnsweredOnItsConnection) {
  start({true});
  Socket c(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(c.connectTo("127.0.0.1", serverPort));
  ASSERT_TRUE(c.write(socktest::tpkt(from("T 9\n?\n"))));
  EXPECT_EQ(body(c.readFrame()), "P 9 E 400\n");
  ASSERT_TRUE(c.write(socktest::tpkt(from("T 10\n"))));
  EXPECT_EQ(upCalls(2)[1].transId, 10u) << "the connection stays";
}

}  // namespace
}  // namespace wiretest
