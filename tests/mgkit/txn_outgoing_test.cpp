// Our requests in the transaction layer: ids counted per peer, resends with
// back-off, one time-out, Pending and the long timer, replies once, acks.
#include "txn_fixture.h"

namespace txntest {
namespace {

TEST_F(TxnTest, IdsAreCountedPerPeerAndSkipWhatTheApplicationChose) {
  EXPECT_EQ(sendRequest(kPeer), 1u);
  EXPECT_EQ(sendRequest(kPeer), 2u);
  EXPECT_EQ(sendRequest(kOther), 1u) << "the other peer's count is its own";
  EXPECT_EQ(sendRequest(kPeer, 40), 40u) << "an id the application gives is kept";
  EXPECT_EQ(sendRequest(kPeer), 41u) << "our count goes on past it";
  Refusal refusal = Refusal::None;
  EXPECT_EQ(sendRequest(kPeer, 40, &refusal), 0u);
  EXPECT_EQ(refusal, Refusal::IdInUse) << "an outstanding id is not sent twice";
}

TEST_F(TxnTest, ResentWithBackOffThenTimedOutOnce) {
  const U32 id = sendRequest();
  std::vector<Millis> resentAt;
  int timeouts = 0;
  for (Millis t = 1; t <= 3 * kLongTimerMs; ++t) {
    clock.advance(1);
    layer.tick();
    for (const Sent& s : sink.take()) {
      if (s.what == "resend") {
        EXPECT_EQ(s.copy, "req1");
        EXPECT_EQ(s.via, "") << "requests go to the peer's address";
        resentAt.push_back(t);
      }
      if (s.what == "timeout") {
        EXPECT_EQ(s.id, id);
        ++timeouts;
      }
    }
  }
  ASSERT_EQ(resentAt.size(), static_cast<std::size_t>(kMaxResends));
  EXPECT_EQ(resentAt[0], 100) << "the first resend after the initial round trip";
  Millis delay = 100;
  for (std::size_t i = 1; i < resentAt.size(); ++i) {
    delay = std::min<Millis>(delay * 2, 2 * kMaxResendIntervalMs);
    const Millis gap = resentAt[i] - resentAt[i - 1];
    EXPECT_GE(gap, delay / 2) << "resend " << i;
    EXPECT_LE(gap, std::min(delay, kMaxResendIntervalMs)) << "resend " << i;
  }
  EXPECT_EQ(timeouts, 1) << "the application hears it once";
  EXPECT_EQ(layer.outstanding(), 0u);
}

TEST_F(TxnTest, PendingSwitchesToTheLongTimer) {
  const U32 id = sendRequest();
  run(50);
  EXPECT_TRUE(receive({pend(id)}).empty()) << "a Pending is the layer's";
  run(kLongTimerMs - 1);
  EXPECT_TRUE(sink.take().empty()) << "no resend while the peer works on it";
  receive({pend(id)});
  run(kLongTimerMs - 1);
  EXPECT_TRUE(sink.take().empty()) << "each Pending restarts the wait";
  run(1);
  auto sent = sink.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].what, "timeout");
}

TEST_F(TxnTest, TheReplyGoesUpOnceAndIsAckedWhenAsked) {
  const U32 plain = sendRequest();
  const U32 asking = sendRequest();
  const U32 pended = sendRequest();
  receive({pend(pended)});
  Arrivals counts;
  EXPECT_EQ(receive({reply(plain), reply(asking, true), reply(pended)}, "a", kPeer, &counts),
            (std::vector<U32>{plain, asking, pended}));
  EXPECT_EQ(counts.replies, 3u);
  auto sent = sink.take();
  ASSERT_EQ(sent.size(), 2u) << "acks for the one that asks and the one after a Pending";
  EXPECT_EQ(sent[0].what, "ack");
  EXPECT_EQ(sent[0].id, asking);
  EXPECT_EQ(sent[0].via, "a") << "back to where the reply came from";
  EXPECT_EQ(sent[1].id, pended);

  EXPECT_TRUE(receive({reply(plain), reply(asking, true)}, "a", kPeer, &counts).empty()) << "repeats are dropped";
  EXPECT_EQ(counts.strayReplies, 2u);
  sent = sink.take();
  ASSERT_EQ(sent.size(), 1u) << "a repeat that asks is acked again: the first ack may be lost";
  EXPECT_EQ(sent[0].id, asking);
  run(3 * kLongTimerMs);
  EXPECT_TRUE(sink.take().empty()) << "answered requests are neither resent nor timed out";
}

TEST_F(TxnTest, TheRoundTripEstimateFollowsRepliesNotResends) {
  for (int i = 0; i < 40; ++i) {
    const U32 id = sendRequest();
    run(20);
    receive({reply(id)});
  }
  EXPECT_LT(layer.figures(kPeer).rtt, 30) << "near the 20 ms the peer takes";
  const U32 resent = sendRequest();
  run(kLongTimerMs / 10);  // resent several times
  receive({reply(resent)});
  EXPECT_LT(layer.figures(kPeer).rtt, 30) << "a resent request says nothing of the round trip";
}

TEST_F(TxnTest, OutstandingRequestsAreBounded) {
  for (int i = 0; i < 8; ++i) ASSERT_NE(sendRequest(), 0u);
  Refusal refusal = Refusal::None;
  EXPECT_EQ(sendRequest(kOther, 0, &refusal), 0u);
  EXPECT_EQ(refusal, Refusal::TooMany) << "the bound is the layer's, over all peers";
  EXPECT_EQ(layer.figures(kPeer).pendingOut, 8u);
  receive({reply(3)});
  EXPECT_NE(sendRequest(kOther), 0u) << "a reply makes room";
}

}  // namespace
}  // namespace txntest
