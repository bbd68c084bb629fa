// The wire over UDP: requests of the peer up once and their replies back
// from the server's socket, our requests resent, acked and timed out,
// Pending for a slow user, and what no peer or no decoder may send.
#include "app_hooks.h"
#include "wire_fixture.h"

namespace wiretest {
namespace {

std::string from(const std::string& body) { return kPeerHeader + body; }

TEST_F(WireTest, ARequestReachesTheUserOnceAndItsReplyGoesBackForEachCopy) {
  start();
  peerSends(from("T 5\n"));
  auto calls = upCalls(2);
  EXPECT_EQ(calls[0].event, EVTMGTSTAIND) << "the peer is heard";
  EXPECT_EQ(calls[0].status, MGT_STA_PEER_UP);
  EXPECT_EQ(calls[1].event, EVTMGTMGCOTXNIND);
  EXPECT_EQ(calls[1].transId, 5u);
  EXPECT_EQ(calls[1].status, MGT_TXNREQ);

  ASSERT_EQ(userSends("MEGACO/1 [127.0.0.1]:3000\nP 5\n"), ROK);
  uint16_t fromPort = 0;
  auto reply = peer->receive(socktest::kArrivesMs, &fromPort);
  EXPECT_EQ(body(reply), "P 5\n");
  EXPECT_EQ(reply->rfind("MEGACO/1 [127.0.0.1]:3000", 0), 0u) << "the user's header";
  EXPECT_EQ(fromPort, serverPort) << "from the server's socket";

  // The repeat comes from another port of the peer's address: answers go
  // where the request came from.
  Socket otherPort(AF_INET, SOCK_DGRAM, "127.0.0.1");
  ASSERT_TRUE(otherPort.sendTo(from("T 5\n"), "127.0.0.1", serverPort));
  EXPECT_EQ(body(otherPort.receive()), "P 5\n") << "a repeat gets the same reply";
  EXPECT_FALSE(peerGets(socktest::kQuietMs));
  EXPECT_EQ(mgkit_test::upCalls().size(), 2u) << "and no second callback";
}

// A peer's requests from its ports in turn: each reply goes to the port
// its request came from, not to the one before.
TEST_F(WireTest, EachRequestIsAnsweredAtThePortItCameFrom) {
  start();
  Socket otherPort(AF_INET, SOCK_DGRAM, "127.0.0.1");
  const struct {
    U32 id;
    bool fromOther;
  } cases[] = {{5, false}, {6, true}, {7, true}, {8, false}, {9, true}};
  std::size_t calls = 1;  // the peer heard
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string id = std::to_string(c.id);
    if (c.fromOther)
      ASSERT_TRUE(otherPort.sendTo(from("T " + id + "\n"), "127.0.0.1", serverPort));
    else
      peerSends(from("T " + id + "\n"));
    EXPECT_EQ(upCalls(++calls).back().transId, c.id);
    ASSERT_EQ(userSends("MEGACO/1 [127.0.0.1]:3000\nP " + id + "\n"), ROK);
    Socket& asked = c.fromOther ? otherPort : *peer;
    Socket& notAsked = c.fromOther ? *peer : otherPort;
    EXPECT_EQ(body(asked.receive()), "P " + id + "\n");
    EXPECT_FALSE(notAsked.receive(socktest::kQuietMs));
  }
}

TEST_F(WireTest, OurRequestIsResentUntilAnsweredAndTheReplyIsAcked) {
  start();
  ASSERT_EQ(userSends("MEGACO/1 [127.0.0.1]:3000\nT 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 1\n") << "our count starts at 1";
  advance(99);
  EXPECT_FALSE(peerGets(socktest::kQuietMs));
  advance(1);
  EXPECT_EQ(body(peerGets()), "T 1\n") << "resent after the initial round trip";

  peerSends(from("P 1 IA\n"));
  auto calls = upCalls(2);
  EXPECT_EQ(calls[1].event, EVTMGTMGCOTXNIND);
  EXPECT_EQ(calls[1].status, MGT_TXNREPLY);
  EXPECT_EQ(calls[1].transId, 1u);
  EXPECT_EQ(body(peerGets()), "K 1\n") << "asked for, the ack";
  peerSends(from("P 1\n"));
  advance(txn::kLongTimerMs);
  EXPECT_FALSE(peerGets(socktest::kQuietMs)) << "neither resent nor acked again";
  EXPECT_EQ(mgkit_test::upCalls().size(), 2u) << "the repeated reply is dropped";
}

TEST_F(WireTest, AnUnansweredRequestIsGivenUpAndTheUserToldOnce) {
  start();
  ASSERT_EQ(userSends("MEGACO/1 [127.0.0.1]:3000\nT 0\n"), ROK);
  int copies = 0;
  // One tick a step: each resends at most once, and the steps are short
  // enough for every resend to come before T-MAX.
  constexpr txn::Millis kStepMs = 1000;
  for (txn::Millis t = 0; t <= txn::kLongTimerMs; t += kStepMs) {
    while (peerGets(copies == 0 ? socktest::kArrivesMs : 10)) ++copies;
    advance(kStepMs);
  }
  EXPECT_EQ(copies, 1 + txn::kMaxResends);
  auto calls = upCalls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].event, EVTMGTMGCOTXNSTAIND);
  EXPECT_EQ(calls[0].transId, 1u);
  EXPECT_EQ(calls[0].status, MGT_IND_TXN_TIMEOUT);
}

TEST_F(WireTest, ASlowUserGetsPendingSentForItAndItsReplyAsksForTheAck) {
  start();
  peerSends(from("T 4\n"));
  upCalls(2);
  advance(txn::kProvisionalResponseMs);
  EXPECT_EQ(body(peerGets()), "PN 4\n");
  peerSends(from("T 4\n"));
  EXPECT_EQ(body(peerGets()), "PN 4\n") << "a repeat while it runs";
  ASSERT_EQ(userSends("MEGACO/1 [127.0.0.1]:3000\nP 4\n"), ROK);
  EXPECT_EQ(body(peerGets()), "P 4 IA\n");
  peerSends(from("K 4\n"));
  peerSends(from("T 4\n"));
  EXPECT_FALSE(peerGets(socktest::kQuietMs)) << "acked: a stray copy gets nothing";
  EXPECT_EQ(mgkit_test::upCalls().size(), 2u);
}

TEST_F(WireTest, SendersThatAreNoPeerGetNothing) {
  start();
  mgkit_test::clearConsole();
  Socket stranger(AF_INET, SOCK_DGRAM, "127.0.0.2");
  ASSERT_TRUE(stranger.sendTo(from("T 9\n"), "127.0.0.1", serverPort));
  ASSERT_TRUE(stranger.sendTo("junk", "127.0.0.1", serverPort));
  EXPECT_FALSE(stranger.receive(socktest::kQuietMs)) << "not even an error";
  EXPECT_TRUE(mgkit_test::upCalls().empty());
  EXPECT_EQ(wire().dropped().unknownSender, 2u);
  // One line a second at most; the console adds its own line end.
  std::vector<std::string> said;
  for (const std::string& l : mgkit_test::consoleLines()) {
    if (l.rfind("MG: dropped a message", 0) == 0) said.push_back(l);
  }
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "MG: dropped a message from [127.0.0.2]:" + std::to_string(stranger.port()) +
                         ": no configured peer (1 messages and 0 connections of no peer so far)");
}

TEST_F(WireTest, AMessageThatDoesNotDecodeGetsTheErrorAndTheStackServesOn) {
  start();
  struct Case {
    std::string sent;
    std::string answer;
  };
  const Case cases[] = {
      {from("T 7\nwhat is this\n"), "P 7 E 400\n"},  // the id is known: a reply to it
      {from("junk\n"), "E 400\n"},                    // no id: an error for the message
      {"\x01\x02\xff", "E 400\n"},
      {std::string(2000, 'x'), "E 400\n"},
  };
  for (const Case& c : cases) {
    peerSends(c.sent);
    EXPECT_EQ(body(peerGets()), c.answer) << c.sent.substr(0, 40);
  }
  EXPECT_EQ(wire().dropped().undecodable, 4u);
  peerSends(from("T 8\n"));
  auto calls = upCalls(2);
  EXPECT_EQ(calls[1].transId, 8u);
}

TEST_F(WireTest, OutstandingTransactionsAreBoundedWithAClearRefusal) {
  start({false, false, 2});
  peerSends(from("T 1\n"));
  peerSends(from("T 2\n"));
  upCalls(3);
  peerSends(from("T 3\n"));
  EXPECT_EQ(body(peerGets()), "P 3 E 510\n");
  EXPECT_EQ(userSends("MEGACO/1 [127.0.0.1]:3000\nT 0\n"), RFAILED) << "ours too";
  auto calls = upCalls(4, 3);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].event, EVTMGTMGCOTXNSTAIND);
  EXPECT_EQ(calls[0].status, MGT_IND_TXN_REFUSED);
}

TEST_F(WireTest, IPv6ServesLikeIPv4) {
  start({false, true});
  peerSends("MEGACO/1 [::1]:2944\nT 5\n");
  auto calls = upCalls(2);
  EXPECT_EQ(calls[1].transId, 5u);
  ASSERT_EQ(userSends("MEGACO/1 [::1]:3000\nP 5\n"), ROK);
  EXPECT_EQ(body(peerGets()), "P 5\n");
}

}  // namespace
}  // namespace wiretest
