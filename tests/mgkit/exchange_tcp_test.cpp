// The exchange over TCP, on the convergence layer's sockets: a connection to
// the peer for our first request, its requests and replies as TPKT frames
// on it, a reply kept when its connection is gone, a lost connection made
// again for our requests, peers on one host told apart by their MIDs,
// connections of no peer refused, a garbage stream that ends its own
// connection only, and a refused connection logged. What one peer's
// connections cannot take from another's, a connection that is no peer's
// until a message on it is, and connections that stop working (a request
// timed out, too much unsent: on the fake transport), their ends logged
// at most once a second.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "exchange_fixture.h"
#include "socket_peer.h"

namespace exchangetest {
namespace {

using socktest::Socket;

class ExchangeOnSocketsTest : public ::testing::Test {
 protected:
  // The exchange with one TCP peer (the test's listening socket) and one server.
  void SetUp() override {
    peer = std::make_unique<Socket>(AF_INET, SOCK_STREAM, "127.0.0.1");
    ASSERT_TRUE(peer->listen());
    exchange = std::make_unique<mgkit::exchange::Exchange>(sockets, clock, kCodecs, up);
    exchange->configure(genCfg(kTcp));
    exchange->setPeer(peerCfg(kTcp, kPeerId, peer->port(), LMG_ENC_TEXT));
    ASSERT_EQ(exchange->openServer(serverCfg(kTcp, 0, 0), 0), 0);
    auto sta = exchange->serverStatus(0);
    ASSERT_TRUE(sta && sta->state == LMG_SRV_OPEN);
    serverPort = portOf(sta->tptAddr);
  }
  // The transport's thread stops before the exchange it calls goes.
  void TearDown() override { sockets.stop(); }

  S16 userSends(const std::string& text) { return exchangetest::userSends(*exchange, text); }
  // A frame on the connection the exchange made to the peer's socket.
  std::optional<std::string> peerGets() {
    if (!conn) {
      auto fd = peer->accept(socktest::kArrivesMs);
      if (!fd) return std::nullopt;
      conn = std::make_unique<Socket>(*fd, AF_INET);
    }
    return conn->readFrame(socktest::kArrivesMs);
  }
  void peerSends(const std::string& text) {
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->write(socktest::tpkt(text)));
  }

  static constexpr Layout kTcp{true};
  txntest::ManualClock clock;
  UpRecorder up;
  mgkit::tpt::Transport sockets;
  std::unique_ptr<mgkit::exchange::Exchange> exchange;
  std::unique_ptr<Socket> peer;
  std::unique_ptr<Socket> conn;  // the connection the exchange made to the peer
  U16 serverPort = 0;
};

TEST_F(ExchangeOnSocketsTest, OurRequestOpensTheConnectionBothSidesUse) {
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 1\n") << "framed with TPKT on a connection the exchange made";
  peerSends(from("P 1\nT 6\n"));
  auto calls = up.calls(2);
  EXPECT_EQ(calls[0].event, EVTMGTSTAIND);
  EXPECT_EQ(calls[1].transId, 1u);
  EXPECT_EQ(calls[1].status, MGT_TXNREPLY) << "the reply first, then the request";
  ASSERT_EQ(userSends(std::string(kUserHeader) + "P 6\n"), ROK);
  EXPECT_EQ(body(peerGets()), "P 6\n") << "back on the same connection";
}

TEST_F(ExchangeOnSocketsTest, AGarbageStreamEndsItsConnectionOnly) {
  // The peer connects to the exchange's listening server.
  auto first = std::make_unique<Socket>(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(first->connectTo("127.0.0.1", serverPort));
  ASSERT_TRUE(first->write(socktest::tpkt(from("T 3\n"))));
  EXPECT_EQ(up.calls(2)[1].transId, 3u);
  ASSERT_TRUE(first->write("GET / HTTP/1.0\r\n\r\n"));
  EXPECT_TRUE(first->closedByPeer()) << "not a TPKT stream: closed";

  Socket second(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(second.connectTo("127.0.0.1", serverPort));
  ASSERT_TRUE(second.write(socktest::tpkt(from("T 4\n"))));
  auto calls = up.calls(5);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[2].status, MGT_STA_PEER_DOWN) << "its connection lost";
  EXPECT_EQ(calls[3].status, MGT_STA_PEER_UP) << "connected again";
  EXPECT_EQ(calls[4].transId, 4u) << "the server serves on";
  ASSERT_EQ(userSends(std::string(kUserHeader) + "P 4\n"), ROK);
  EXPECT_EQ(body(second.readFrame()), "P 4\n");

  Socket stranger(AF_INET, SOCK_STREAM, "127.0.0.2");
  ASSERT_TRUE(stranger.connectTo("127.0.0.1", serverPort));
  EXPECT_TRUE(stranger.closedByPeer()) << "no configured peer: refused";
  EXPECT_EQ(exchange->dropped().refusedConns, 1u);
}

TEST_F(ExchangeOnSocketsTest, ARefusedConnectionIsLoggedWithTheReasonTheSystemGave) {
  // A port that refuses: bound, never listening.
  Socket closed(AF_INET, SOCK_STREAM, "127.0.0.1");
  exchange->setPeer(peerCfg(kTcp, kPeerId, closed.port(), LMG_ENC_TEXT));
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  const std::string said = "MG: TCP connection with [127.0.0.1]:" + std::to_string(closed.port()) +
                           " ended: socket error (Connection refused)";
  std::vector<std::string> lines;
  for (int waited = 0; waited < 2000; waited += 10) {
    lines = up.lines();
    if (std::find(lines.begin(), lines.end(), said) != lines.end()) break;
    ::usleep(10000);
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end()) << ::testing::PrintToString(lines);
}

// The reply finds the request's connection gone: it is kept, and the
// repeat on the peer's new connection gets it; the request runs once.
TEST_F(ExchangeOnSocketsTest, AReplyWhoseConnectionIsGoneGoesToTheRepeat) {
  auto first = std::make_unique<Socket>(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(first->connectTo("127.0.0.1", serverPort));
  ASSERT_TRUE(first->write(socktest::tpkt(from("T 5\n"))));
  EXPECT_EQ(up.calls(2)[1].transId, 5u);
  first.reset();
  EXPECT_EQ(up.calls(3)[2].status, MGT_STA_PEER_DOWN) << "the layer saw it go";

  EXPECT_EQ(userSends(std::string(kUserHeader) + "P 5\n"), ROK) << "taken, though it could not go";
  Socket second(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(second.connectTo("127.0.0.1", serverPort));
  ASSERT_TRUE(second.write(socktest::tpkt(from("T 5\n"))));
  EXPECT_EQ(body(second.readFrame()), "P 5\n") << "the reply, not a Pending";
  auto calls = up.calls(4);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[3].status, MGT_STA_PEER_UP);
  ASSERT_TRUE(second.write(socktest::tpkt(from("T 6\n"))));
  calls = up.calls(5);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[4].transId, 6u) << "T 5 did not come up again";
}

// The connection our request went on ends before its reply: a new one is
// made at once and the request goes again on it (the clock stands still,
// so no timer does it).
TEST_F(ExchangeOnSocketsTest, ALostConnectionIsMadeAgainForOurRequest) {
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 1\n");
  peerSends(from("PN 1\n"));
  EXPECT_EQ(up.calls(1)[0].status, MGT_STA_PEER_UP) << "heard on it";
  conn.reset();
  EXPECT_EQ(body(peerGets()), "T 1\n") << "again, on a new connection";
  peerSends(from("P 1\n"));
  auto calls = up.calls(4);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1].status, MGT_STA_PEER_DOWN);
  EXPECT_EQ(calls[2].status, MGT_STA_PEER_UP);
  EXPECT_EQ(calls[3].status, MGT_TXNREPLY);
  EXPECT_EQ(calls[3].transId, 1u);
}

// Two controllers on one host, each on a connection of its own from a port
// of the system's choice, use the same transaction id: each is a request
// of its own, told apart by the MID it carries, and answered on its own
// connection; a repeat of either gets its own reply. The second peer asks
// first: its request is the one the user answers first, and the first
// peer's comes up once that one is answered.
TEST_F(ExchangeOnSocketsTest, PeersOnOneHostAreToldApartByTheirMids) {
  Socket secondListens(AF_INET, SOCK_STREAM, "127.0.0.1");
  exchange->setPeer(peerCfg(kTcp, 2, secondListens.port(), LMG_ENC_TEXT));
  auto header = [](U16 port) { return "MEGACO/1 [127.0.0.1]:" + std::to_string(port) + "\n"; };
  Socket first(AF_INET, SOCK_STREAM, "127.0.0.1");
  Socket second(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(first.connectTo("127.0.0.1", serverPort));
  ASSERT_TRUE(second.connectTo("127.0.0.1", serverPort));
  ASSERT_TRUE(second.write(socktest::tpkt(header(secondListens.port()) + "T 7\n")));
  auto calls = up.calls(2);  // the second heard, its request
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].mid, "[127.0.0.1]:" + std::to_string(secondListens.port()));
  ASSERT_TRUE(first.write(socktest::tpkt(header(peer->port()) + "T 7\n")));
  EXPECT_EQ(up.calls(3).size(), 3u);  // the first heard
  EXPECT_FALSE(first.readFrame(socktest::kQuietMs));

  ASSERT_EQ(userSends(std::string(kUserHeader) + "P 7 E 501\n"), ROK);
  EXPECT_EQ(body(second.readFrame()), "P 7 E 501\n") << "the reply to the request the user had";
  calls = up.calls(4);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[3].transId, 7u) << "the first's request runs too";
  EXPECT_EQ(calls[3].mid, "[127.0.0.1]:" + std::to_string(peer->port()));
  ASSERT_EQ(userSends(std::string(kUserHeader) + "P 7\n"), ROK);
  EXPECT_EQ(body(first.readFrame()), "P 7\n");
  ASSERT_TRUE(second.write(socktest::tpkt(header(secondListens.port()) + "T 7\n")));
  EXPECT_EQ(body(second.readFrame()), "P 7 E 501\n") << "its own reply, not the first's";
  ASSERT_TRUE(first.write(socktest::tpkt(header(peer->port()) + "T 7\n")));
  EXPECT_EQ(body(first.readFrame()), "P 7\n");
  EXPECT_EQ(up.count(), 4u);
}

// A peer whose MID is configured is known by it: a message from its host
// with another MID is no peer's, dropped and counted as a stranger's.
TEST_F(ExchangeOnSocketsTest, AMessageWhoseMidIsNoPeersIsDropped) {
  MgGcpEntCfg cfg = peerCfg(kTcp, kPeerId, peer->port(), LMG_ENC_TEXT);
  const std::string mid = "<mgc.example.net>:2944";
  cfg.mid.pres = PRSNT_NODEF;
  cfg.mid.len = static_cast<U16>(mid.size());
  std::memcpy(cfg.mid.val, mid.data(), mid.size());
  exchange->setPeer(cfg);
  Socket c(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(c.connectTo("127.0.0.1", serverPort));
  ASSERT_TRUE(c.write(socktest::tpkt(from("T 9\n"))));
  EXPECT_FALSE(c.readFrame(socktest::kQuietMs)) << "no answer";
  ASSERT_TRUE(c.write(socktest::tpkt("MEGACO/1 <MGC.example.net>:2944\nT 10\n")));
  auto calls = up.calls(2);
  ASSERT_EQ(calls.size(), 2u) << "heard by its MID, whatever its case";
  EXPECT_EQ(calls[1].transId, 10u);
  EXPECT_EQ(exchange->dropped().unknownSender, 1u);
}

// ---- what one peer's connections cannot take from another, and connections that stop working ----

// Connections from a second peer's host take nothing the first needs: its
// own connection is served, and ours to it opens.
TEST_F(ExchangeOnSocketsTest, ManyIdleConnectionsOfOnePeerDoNotLockAnotherOut) {
  MgGcpEntCfg second = peerCfg(kTcp, 2, 2944, LMG_ENC_TEXT);
  second.peerAddrTbl.netAddr[0].u.ipv4NetAddr = 0x7F000002;
  exchange->setPeer(second);
  std::vector<std::unique_ptr<Socket>> idle;
  for (int i = 0; i < 64; ++i) {
    idle.push_back(std::make_unique<Socket>(AF_INET, SOCK_STREAM, "127.0.0.2"));
    ASSERT_TRUE(idle.back()->connectTo("127.0.0.1", serverPort));
  }
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 1\n") << "our connection to the first peer opens";
  Socket own(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(own.connectTo("127.0.0.1", serverPort));
  ASSERT_TRUE(own.write(socktest::tpkt(from("T 3\n"))));
  EXPECT_EQ(up.calls(2)[1].transId, 3u) << "its connection is served";
  ASSERT_EQ(userSends(std::string(kUserHeader) + "P 3\n"), ROK);
  EXPECT_EQ(body(own.readFrame()), "P 3\n");
}

// A connection from the peer's host that has carried nothing is not the
// peer's: nothing is heard, and our request goes to the peer's listener.
TEST_F(ExchangeOnSocketsTest, AConnectionIsThePeersOnlyOnceAMessageOnItIs) {
  Socket bare(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(bare.connectTo("127.0.0.1", serverPort));
  for (int waited = 0; waited < 5000 && sockets.counters(0, false).numCons == 0; waited += 10) ::usleep(10000);
  ASSERT_EQ(sockets.counters(0, false).numCons, 1u) << "accepted";
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 1\n") << "to the peer's listener";
  EXPECT_FALSE(bare.readFrame(socktest::kQuietMs)) << "not into the silent connection";
  EXPECT_EQ(up.count(), 0u) << "no peer heard";
}

// Over TCP a request's time-out is the one sign that a connection no
// longer works: it is closed, and the next request opens a new one.
TEST_F(ExchangeOnSocketsTest, ARequestTimedOutClosesItsConnectionAndTheNextOpensANewOne) {
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 1\n");
  peerSends(from("K 7\n"));  // the peer is heard on it, and never answers
  EXPECT_EQ(up.calls(1)[0].status, MGT_STA_PEER_UP);
  for (int i = 0; i < 3; ++i) {
    clock.advance(txn::kTcpResendMs);
    exchange->tick();
  }
  auto calls = up.calls(3);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].status, MGT_IND_TXN_TIMEOUT);
  EXPECT_EQ(calls[2].status, MGT_STA_PEER_DOWN);
  for (int resent = 0; resent < 2; ++resent) EXPECT_EQ(body(conn->readFrame()), "T 1\n");
  EXPECT_TRUE(conn->closedByPeer()) << "the silent connection closed";
  conn.reset();
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 2\n") << "on a new connection";
}

// The connection our requests use ends as its peer reads nothing: the end
// is logged, the peer lost, and our requests go on a new connection, the
// one that met the end too.
TEST_F(ExchangeTest, AConnectionEndedForTooMuchUnsentIsAnEndLikeAnyOther) {
  start({true});
  peerSends(from("T 5\n"));
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 1\n");
  transport.endAtNextSend(peer.conn, tpt::CloseCause::Overloaded);
  EXPECT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK) << "taken: it goes again";
  transport.tellEnds();
  EXPECT_EQ(up.lines(), std::vector<std::string>{"MG: TCP connection with [127.0.0.1]:2944 ended: too much unsent "
                                                 "(the peer reads nothing)"});
  auto calls = upCalls(3);
  ASSERT_EQ(calls.size(), 3u) << "no refusal";
  EXPECT_EQ(calls[2].status, MGT_STA_PEER_DOWN);
  peer.conn = tpt::kNoConn;
  EXPECT_EQ(body(peerGets()), "T 1\n") << "again, on a new connection";
  EXPECT_EQ(body(peerGets()), "T 2\n");
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 3\n");
}

// Connections that end over and over are logged at most once a second per
// host, with the count of those not logged.
TEST_F(ExchangeTest, ConnectionEndsAreLoggedAtMostOnceASecondPerHost) {
  start({true});
  configurePeer(2, kPeerPort, LMG_ENC_TEXT);
  MgGcpEntCfg second = peerCfg(setup, 2, kPeerPort, LMG_ENC_TEXT);
  second.peerAddrTbl.netAddr[0].u.ipv4NetAddr = 0x7F000002;
  exchange->setPeer(second);
  Peer other = otherPeer("127.0.0.2", kPeerPort);
  auto churn = [&](Peer& p, int times) {
    for (int i = 0; i < times; ++i) {
      connects(p);
      transport.endFromPeer(p.conn, tpt::CloseCause::PeerClosed);
      p.conn = tpt::kNoConn;
    }
  };
  churn(peer, 5);
  churn(other, 1);
  advance(mgkit::exchange::kDropLogIntervalMs - 1);
  churn(peer, 1);
  advance(1);
  churn(peer, 1);
  EXPECT_EQ(up.lines(), (std::vector<std::string>{
                            "MG: TCP connection with [127.0.0.1]:2944 ended: closed by the peer",
                            "MG: TCP connection with [127.0.0.2]:2944 ended: closed by the peer",
                            "MG: TCP connection with [127.0.0.1]:2944 ended: closed by the peer (5 more with "
                            "[127.0.0.1] since the last such line)",
                        }));
}

TEST_F(ExchangeOnSocketsTest, AFrameThatDoesNotDecodeIsAnsweredOnItsConnection) {
  Socket c(AF_INET, SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(c.connectTo("127.0.0.1", serverPort));
  ASSERT_TRUE(c.write(socktest::tpkt(from("T 9 ?\n"))));
  EXPECT_EQ(body(c.readFrame()), "P 9 E 400\n");
  ASSERT_TRUE(c.write(socktest::tpkt(from("T 10\n"))));
  EXPECT_EQ(up.calls(2)[1].transId, 10u) << "the connection stays";
}

}  // namespace
}  // namespace exchangetest
