// What the user asks of the exchange besides sending: end one of its requests,
// end a peer's association, count what is pending each way; and which
// peer a request names.
#include "exchange_fixture.h"

namespace exchangetest {
namespace {

constexpr U16 kDone = LCM_REASON_NOT_APPL;

TEST_F(ExchangeTest, AnEndedRequestIsNeitherResentNorTimedOutAndItsReplyIsDropped) {
  start();
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 1\n");
  EXPECT_EQ(body(peerGets()), "T 2\n");
  txn::PeerFigures pending;
  ASSERT_EQ(exchange->pendingOf(kSap, std::nullopt, &pending), kDone);
  EXPECT_EQ(pending.pendingOut, 2u);

  EXPECT_EQ(exchange->endRequest(kSap, std::nullopt, 1), kDone);
  EXPECT_EQ(exchange->endRequest(kSap, kPeerId, 1), LMG_REASON_NO_SUCH_TXN) << "ended already";
  EXPECT_EQ(exchange->endRequest(kSap, kPeerId, 7), LMG_REASON_NO_SUCH_TXN) << "never sent";
  ASSERT_EQ(exchange->pendingOf(kSap, kPeerId, &pending), kDone);
  EXPECT_EQ(pending.pendingOut, 1u);

  advance(100);
  EXPECT_EQ(body(peerGets()), "T 2\n") << "the other one is resent";
  EXPECT_FALSE(peerGets()) << "the ended one is not";
  peerSends(from("P 1\nP 2\n"));
  auto calls = upCalls(2);
  ASSERT_EQ(calls.size(), 2u) << "the peer heard, and one reply up";
  EXPECT_EQ(calls[1].transId, 2u);
  advance(txn::kLongTimerMs);
  EXPECT_EQ(up.count(), 2u) << "no time-out for the ended request";
}

// A control or audit names the peer, or none for the SAP's first; another
// SAP's peer and an unknown one are refused.
TEST_F(ExchangeTest, TheUserReachesOnlyThePeersOfItsOwnSap) {
  start();
  MgGcpEntCfg otherSaps = peerCfg(setup, 2, 2950, LMG_ENC_TEXT);
  otherSaps.sSAPId = kSap + 1;
  exchange->setPeer(otherSaps);
  configurePeer(5, 2951, LMG_ENC_TEXT);
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);  // to the SAP's first peer

  constexpr U16 kRefused = LCM_REASON_PEERCFG_NOT_DONE;
  const struct {
    std::optional<U32> peer;
    U16 onOwnSap, onOtherSap;  // what the users of both SAPs are told
    U32 out;                   // our requests pending on it
  } cases[] = {
      {std::nullopt, kDone, kDone, 1}, {kPeerId, kDone, kRefused, 1}, {5, kDone, kRefused, 0},
      {2, kRefused, kDone, 0},         {99, kRefused, kRefused, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peer.value_or(0));
    txn::PeerFigures pending;
    EXPECT_EQ(exchange->pendingOf(kSap, c.peer, &pending), c.onOwnSap);
    EXPECT_EQ(pending.pendingOut, c.out);
    EXPECT_EQ(exchange->endRequest(kSap, c.peer, 9), c.onOwnSap == kDone ? LMG_REASON_NO_SUCH_TXN : kRefused);
    EXPECT_EQ(exchange->endAssociation(kSap + 1, c.peer), c.onOtherSap);
  }
}

// Over TCP: our requests end, the connection closes and the peer is
// reported lost. Its own request still runs once: the reply, with no
// connection to go on, is kept, and the repeat on a new connection gets it.
TEST_F(ExchangeTest, AnEndedAssociationClosesTheConnectionAndKeepsThePeersAnswers) {
  start({true});
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 1\n");
  peerSends(from("T 5\n"));
  upCalls(2);  // heard, and its request
  const tpt::ConnId conn = peer.conn;
  ASSERT_TRUE(transport.connected(conn));

  EXPECT_EQ(exchange->endAssociation(kSap, std::nullopt), kDone);
  EXPECT_FALSE(transport.connected(conn));
  auto calls = upCalls(3, 2);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].event, EVTMGTSTAIND);
  EXPECT_EQ(calls[0].status, MGT_STA_PEER_DOWN);
  EXPECT_EQ(calls[0].reason, MGT_CAUSE_PEER_ENDED);
  txn::PeerFigures pending;
  ASSERT_EQ(exchange->pendingOf(kSap, kPeerId, &pending), kDone);
  EXPECT_EQ(pending.pendingOut, 0u);
  EXPECT_EQ(pending.pendingIn, 1u);
  advance(txn::kLongTimerMs);
  EXPECT_EQ(up.count(), 3u) << "nothing resent, nothing timed out";
  EXPECT_EQ(exchange->endAssociation(kSap, kPeerId), kDone) << "ended again: nothing more to do";
  EXPECT_EQ(up.count(), 3u) << "and no second loss";

  ASSERT_EQ(userSends(std::string(kUserHeader) + "P 5\n"), ROK) << "kept for the repeat";
  peer.conn = tpt::kNoConn;  // the peer connects anew
  peerSends(from("T 5\n"));
  EXPECT_EQ(body(peerGets()), "P 5 IA\n") << "asking for the ack: Pending was sent for it meanwhile";
  calls = upCalls(4, 3);
  ASSERT_EQ(calls.size(), 1u) << "the repeat does not run it again";
  EXPECT_EQ(calls[0].status, MGT_STA_PEER_UP);
}

// The connection our next request opens after an ended association has
// carried nothing from the peer: when it fails, the request waits for its
// timer, as on any connection that never came up.
TEST_F(ExchangeTest, AConnectionMadeAfterAnEndedAssociationIsNotTakenAsUp) {
  start({true});
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 1\n");
  peerSends(from("P 1\n"));  // something came on the connection
  ASSERT_EQ(exchange->endAssociation(kSap, std::nullopt), kDone);

  peer.conn = tpt::kNoConn;
  ASSERT_EQ(userSends(std::string(kUserHeader) + "T 0\n"), ROK);
  EXPECT_EQ(body(peerGets()), "T 2\n") << "on a new connection";
  transport.endFromPeer(peer.conn, tpt::CloseCause::Failed);
  peer.conn = tpt::kNoConn;
  EXPECT_FALSE(peerGets()) << "not sent again at once";
  advance(txn::kTcpResendMs);
  EXPECT_EQ(body(peerGets()), "T 2\n") << "its timer sends it again";
}

}  // namespace
}  // namespace exchangetest
