// The exchange over datagrams: requests of the peer up once and their replies
// back from the server, our requests resent, acked and timed out, Pending
// for a slow user, and what no peer may send.
#include "exchange_fixture.h"

namespace exchangetest {
namespace {

TEST_F(ExchangeTest, ARequestReachesTheUserOnceAndItsReplyGoesBackForEachCopy) {
  start();
  peerSends(from("T 5\n"));
  auto calls = upCalls(2);
  EXPECT_EQ(calls[0].event, EVTMGTSTAIND) << "the peer is heard";
  EXPECT_EQ(calls[0].status, MGT_STA_PEER_UP);
  EXPECT_EQ(calls[1].event, EVTMGTMGCOTXNIND);
  EXPECT_EQ(calls[1].transId, 5u);
  EXPECT_EQ(calls[1].status, MGT_TXNREQ);

  ASSERT_EQ(userSends(std::string(kUserHeader) + "P 5\n"), ROK);
  tpt::ServerKey server = 99;
  auto reply = gets(peer, &server);
  EXPECT_EQ(body(reply), "P 5\n");
  EXPECT_EQ(reply->rfind(kUserHeader, 0), 0u) << "the user's header";
  EXPECT_EQ(server, 0u) << "from the server's socket";

  // The repeat comes from another port of the peer's address: answers go
  // where the request came from.
  Peer otherPort = otherPeer("127.0.0.1", 5000);
  sends(otherPort, from("T 5\n"));
  EXPECT_EQ(body(gets(otherPort)), "P 5\n") << "a repeat gets the same reply";
  EXPECT_FALSE(peerGets());
  EXPECT_EQ(up.count(), 2u) << "and no second callback";
}

// A peer's requests from its ports in turn: each reply goes to the port
// its request came from, not to the one before.
TEST_F(ExchangeTest, EachRequestIsAnsweredAtThePortItCameFrom) {
  start();
  Peer otherPort = otherPeer("127.0.0.1", 5000);
  const struct {
    U32 id;
    bool fromOther;
  } cases[] = {{5, false}, {6, true}, {7, true}, {8, false}, {9, true}};
  std::size_t calls = 1;  // the peer heard
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string id = std::to_string(c.id);
    sends(c.fromOther ? otherPort : peer, from("T " + id + "\n"));
    EXPECT_EQ(upCalls(++calls).back().transId, c.id);
    ASSERT_EQ(userSends(kUserHeader + ("P " + id + "\n")), ROK);
    EXPECT_EQ(body(gets(c.fromOther ? otherPort : peer)), "P " + id + "\n");
    EXPECT_FALSE(gets(c.fromOther ? peer : otherPort));
  }
}

TEST_F(ExchangeTest, OurRequestIsResentUntilAnsweredAndTheReplyIsAcked) {
  start();
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 1\n") << "our count starts at 1";
  EXPECT_GT(transport.wakes(), 0) << "the transport's thread is told of the new timer";
  advance(99);
  EXPECT_FALSE(peerGets());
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
  EXPECT_FALSE(peerGets()) << "neither resent nor acked again";
  EXPECT_EQ(up.count(), 2u) << "the repeated reply is dropped";
}

TEST_F(ExchangeTest, AnUnansweredRequestIsGivenUpAndTheUserToldOnce) {
  start();
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  int copies = 0;
  // One tick a step: each resends at most once, and the steps are short
  // enough for every resend to come before T-MAX.
  constexpr txn::Millis kStepMs = 1000;
  for (txn::Millis t = 0; t <= txn::kLongTimerMs; t += kStepMs) {
    while (peerGets()) ++copies;
    advance(kStepMs);
  }
  EXPECT_EQ(copies, 1 + txn::kMaxResends);
  auto calls = upCalls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].event, EVTMGTMGCOTXNSTAIND);
  EXPECT_EQ(calls[0].transId, 1u);
  EXPECT_EQ(calls[0].status, MGT_IND_TXN_TIMEOUT);
}

TEST_F(ExchangeTest, ASlowUserGetsPendingSentForItAndItsReplyAsksForTheAck) {
  start();
  peerSends(from("T 4\n"));
  upCalls(2);
  advance(txn::kProvisionalResponseMs);
  EXPECT_EQ(body(peerGets()), "PN 4\n");
  peerSends(from("T 4\n"));
  EXPECT_EQ(body(peerGets()), "PN 4\n") << "a repeat while it runs";
  ASSERT_EQ(userSends(std::string(kUserHeader) + "P 4\n"), ROK);
  EXPECT_EQ(body(peerGets()), "P 4 IA\n");
  peerSends(from("K 4\n"));
  peerSends(from("T 4\n"));
  EXPECT_FALSE(peerGets()) << "acked: a stray copy gets nothing";
  EXPECT_EQ(up.count(), 2u);
}

TEST_F(ExchangeTest, SendersThatAreNoPeerGetNothing) {
  start();
  Peer stranger = otherPeer("127.0.0.2", kPeerPort);
  sends(stranger, from("T 9\n"));
  sends(stranger, "junk");
  EXPECT_FALSE(gets(stranger)) << "not even an error";
  EXPECT_EQ(up.count(), 0u);
  EXPECT_EQ(exchange->dropped().unknownSender, 2u);
  // One line a second at most; the console adds its own line end.
  ASSERT_EQ(up.lines().size(), 1u) << "logged once a second at most";
  EXPECT_EQ(up.lines()[0],
            "MG: dropped a message from [127.0.0.2]:2944: no configured peer (1 messages and 0 "
            "connections of no peer so far)");
}

TEST_F(ExchangeTest, OutstandingTransactionsAreBoundedWithAClearRefusal) {
  start({false, false, 2});
  peerSends(from("T 1\n"));
  peerSends(from("T 2\n"));
  upCalls(3);
  peerSends(from("T 3\n"));
  EXPECT_EQ(body(peerGets()), "P 3 E 510\n");
  EXPECT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), RFAILED) << "ours too";
  auto calls = upCalls(4, 3);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].event, EVTMGTMGCOTXNSTAIND);
  EXPECT_EQ(calls[0].status, MGT_IND_TXN_REFUSED);
  EXPECT_EQ(calls[0].transId, 1u) << "numbered all the same";
}

// The user's transaction that cannot go: refused at once (RFAILED to the
// direct call), a request without an id numbered all the same, and one
// status and one log line that name it and say why.
enum class Before { Nothing, ServerClosed, OneOutstanding };

struct UnsentCase {
  const char* name;
  Before before;  // what makes it unsendable
  U32 maxTxn;
  SpId sap;
  std::string txn;
  U32 id;
  std::string why;
};

void PrintTo(const UnsentCase& c, std::ostream* os) { *os << c.name; }

class Unsent : public ExchangeTest, public ::testing::WithParamInterface<UnsentCase> {
 protected:
  void prepare(Before before) {
    if (before == Before::ServerClosed) exchange->closeServer(0);
    if (before == Before::OneOutstanding) {
      // Our first request goes out and stays outstanding.
      ASSERT_EQ(userSends(std::string(kUserHeader) + "T 5\n"), ROK);
      ASSERT_TRUE(peerGets());
    }
  }
};

TEST_P(Unsent, IsRefusedWithItsIdAndWhy) {
  const UnsentCase& c = GetParam();
  start({false, false, c.maxTxn});
  prepare(c.before);
  const std::size_t seen = up.count();
  EXPECT_EQ(userSends(std::string(kUserHeader) + c.txn, c.sap), RFAILED);
  auto calls = upCalls(seen + 1, seen);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].event, EVTMGTMGCOTXNSTAIND);
  EXPECT_EQ(calls[0].suId, c.sap);
  EXPECT_EQ(calls[0].status, MGT_IND_TXN_REFUSED);
  EXPECT_EQ(calls[0].transId, c.id);
  EXPECT_EQ(calls[0].text, c.why);
  EXPECT_EQ(up.lines(), std::vector<std::string>({"MG: transaction " + std::to_string(c.id) + " on SAP " +
                                                  std::to_string(c.sap) + " not sent: " + c.why}));
  EXPECT_FALSE(peerGets());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, Unsent,
    ::testing::Values(UnsentCase{"NoPeerOnTheSap", Before::Nothing, 2, 3, "T 0\n", 1, "no peer on its SAP"},
                      UnsentCase{"AReplyWithNoPeerOnTheSap", Before::Nothing, 2, 3, "P 8\n", 8,
                                 "no peer on its SAP"},
                      UnsentCase{"NoOpenServer", Before::ServerClosed, 2, kSap, "T 0\n", 1,
                                 "no open server reaches its peer"},
                      UnsentCase{"TooManyOutstanding", Before::OneOutstanding, 1, kSap, "T 0\n", 6,
                                 "too many transactions outstanding"},
                      UnsentCase{"ItsIdOutstanding", Before::OneOutstanding, 2, kSap, "T 5\n", 5,
                                 "a request of that id is outstanding already"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExchangeTest, IPv6ServesLikeIPv4) {
  start({false, true});
  peerSends("MEGACO/1 [::1]:2944\nT 5\n");
  auto calls = upCalls(2);
  EXPECT_EQ(calls[1].transId, 5u);
  ASSERT_EQ(userSends("MEGACO/1 [::1]:3000\nP 5\n"), ROK);
  EXPECT_EQ(body(peerGets()), "P 5\n");
}

// The peer's figures as the layer's status and statistics show them.
TEST_F(ExchangeTest, FiguresShowWhatTheExchangeDoes) {
  start();
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  ASSERT_TRUE(peerGets());
  peerSends(from("T 5\n"));
  MgPeerSta sta{};
  exchange->peerStatus(kPeerId, &sta);
  EXPECT_EQ(sta.numPendOgTxn, 1u);
  EXPECT_EQ(sta.numPendIcTxn, 1u);
  EXPECT_EQ(sta.rttEstimate, 100u) << "the configured round trip before any sample";

  advance(40);
  peerSends(from("P 1\nP 77\n"));
  exchange->peerStatus(kPeerId, &sta);
  EXPECT_EQ(sta.numPendOgTxn, 0u);
  EXPECT_LT(sta.rttEstimate, 100u) << "a 40 ms reply pulls it down";

  MgPeerSts sts = exchange->peerCounters(kPeerId, false);
  EXPECT_EQ(sts.numMsgTx, 1u);
  EXPECT_EQ(sts.numMsgRx, 2u);
  EXPECT_EQ(sts.numRspRx, 1u);
  EXPECT_EQ(sts.numFailRspRx, 1u) << "the reply to nothing";
  EXPECT_EQ(exchange->peerCounters(kPeerId, true).numMsgRx, 2u);
  EXPECT_EQ(exchange->peerCounters(kPeerId, false).numMsgRx, 0u) << "zeroed when asked";
  EXPECT_EQ(exchange->totals(false).numMsgRx, 2u);
}

// Each message while traces are on, with the transport SAP of the server
// it went through (the layer's management sees traces end to end).
TEST_F(ExchangeTest, TracesNameTheEventPeerAndTransportSapOfEachMessage) {
  start();
  MgTptSrvCfg srv = serverCfg(setup, 0, 0);
  srv.tSAPId = 2;
  ASSERT_EQ(exchange->openServer(srv, 0), 0);
  exchange->trace(true);
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  const std::optional<std::string> request = peerGets();
  ASSERT_TRUE(request);
  peerSends(from("P 1\n"));
  exchange->trace(false);
  peerSends(from("T 7\n"));

  const auto traces = up.traces();
  ASSERT_EQ(traces.size(), 2u) << "off again: nothing";
  EXPECT_EQ(traces[0].first.evnt, LMG_TRC_EVT_MGCP_TX);
  EXPECT_EQ(traces[0].second, *request);
  EXPECT_EQ(traces[1].first.evnt, LMG_TRC_EVT_MGCP_RX);
  EXPECT_EQ(traces[1].second, from("P 1\n"));
  for (const auto& [trc, bytes] : traces) {
    EXPECT_EQ(trc.sapId, 2);
    EXPECT_EQ(trc.peerId.id.val, kPeerId);
  }
}

}  // namespace
}  // namespace exchangetest
