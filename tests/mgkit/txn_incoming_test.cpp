// The peer's requests in the transaction layer: each reaches the
// application once, repeats are answered from the cache or with Pending,
// acks and the long timer clear the cache, and bad or stray input is
// dropped.
#include "txn_fixture.h"

namespace txntest {
namespace {

TEST_F(TxnTest, ARepeatedRequestIsAnsweredNotExecutedAgain) {
  EXPECT_EQ(receive({req(7)}, "a"), std::vector<U32>{7});
  EXPECT_TRUE(receive({req(7)}, "b").empty()) << "executing: not delivered again";
  auto sent = sink.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].what, "pending");
  EXPECT_EQ(sent[0].via, "b") << "a repeat is answered the way it came";

  EXPECT_EQ(answer(7), "a") << "the reply goes back the way the request came";
  EXPECT_TRUE(receive({req(7)}, "c").empty());
  sent = sink.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].what, "resend");
  EXPECT_EQ(sent[0].copy, "reply7") << "the same reply again";
  EXPECT_EQ(sent[0].via, "c");

  EXPECT_EQ(receive({req(8), req(7), req(9)}), (std::vector<U32>{8, 9})) << "only the new ones, in order";
}

TEST_F(TxnTest, AnAckOrTheLongTimerClearsTheCache) {
  receive({req(1)});
  receive({req(2)});
  answer(1);
  answer(2);
  EXPECT_TRUE(receive({ack(1)}).empty());
  EXPECT_TRUE(receive({req(1)}).empty()) << "an acked id: a stray copy";
  EXPECT_TRUE(sink.take().empty()) << "nothing is sent for it";

  run(kLongTimerMs - 1);
  receive({req(2)});
  ASSERT_EQ(sink.take().size(), 1u) << "still cached just before the long timer";
  run(1);
  EXPECT_EQ(receive({req(1), req(2)}), (std::vector<U32>{1, 2})) << "after the long timer an id is new again";
}

TEST_F(TxnTest, AckRangesClearWhatIsInThem) {
  for (U32 id = 10; id <= 14; ++id) {
    receive({req(id)});
    answer(id);
  }
  receive({ack(11, 13), ack(0, 0xFFFFFFFF)});  // a huge range costs what the cache holds
  for (U32 id = 10; id <= 14; ++id) {
    EXPECT_TRUE(receive({req(id)}).empty());
  }
  EXPECT_TRUE(sink.take().empty()) << "every reply was acked";
}

TEST_F(TxnTest, ASlowApplicationGetsPendingSentForIt) {
  receive({req(5)}, "a");
  run(kProvisionalResponseMs - 1);
  EXPECT_TRUE(sink.take().empty());
  run(1);
  auto sent = sink.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].what, "pending");
  EXPECT_EQ(sent[0].id, 5u);
  EXPECT_EQ(sent[0].via, "a");
  run(kPendingRepeatMs);
  EXPECT_EQ(sink.take().size(), 1u) << "and again while it runs";
  EXPECT_EQ(layer.figures(kPeer).pendingIn, 1u);

  bool immAck = false;
  answer(5, &immAck);
  EXPECT_TRUE(immAck) << "after a Pending the reply asks for its ack";
  run(kPendingRepeatMs);
  EXPECT_TRUE(sink.take().empty());
  EXPECT_EQ(layer.figures(kPeer).pendingIn, 0u);

  receive({req(6)});
  answer(6, &immAck);
  EXPECT_FALSE(immAck) << "a prompt reply asks for nothing";
}

TEST_F(TxnTest, ARequestNeverAnsweredIsForgottenAfterTheLongTimer) {
  receive({req(5)});
  run(kLongTimerMs + kPendingRepeatMs);
  sink.take();
  EXPECT_EQ(layer.outstanding(), 0u);
  EXPECT_EQ(receive({req(5)}), std::vector<U32>{5});
}

TEST_F(TxnTest, RequestsPastTheBoundAreRefusedWithAnError) {
  for (U32 id = 1; id <= 8; ++id) receive({req(id)});
  EXPECT_TRUE(receive({req(9)}).empty());
  auto sent = sink.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].what, "error");
  EXPECT_EQ(sent[0].id, 9u);
  EXPECT_EQ(sent[0].code, kErrInsufficientResources);
  answer(1);
  EXPECT_EQ(receive({req(9)}), std::vector<U32>{9}) << "an answer makes room";
}

TEST_F(TxnTest, TheReplyCacheIsBounded) {
  for (U32 id = 1; id <= 20; ++id) {
    receive({req(id)});
    run(1);
    answer(id);
  }
  EXPECT_EQ(receive({req(1), req(4), req(5), req(20)}), (std::vector<U32>{1, 4}))
      << "the oldest replies went first";
}

TEST_F(TxnTest, PeersAreApart) {
  receive({req(3)}, "a", kPeer);
  EXPECT_EQ(receive({req(3)}, "b", kOther), std::vector<U32>{3}) << "ids are counted per sender";
  Arrivals counts;
  EXPECT_TRUE(receive({reply(1), pend(2)}, "a", kPeer, &counts).empty());
  EXPECT_EQ(counts.strayReplies, 2u) << "replies and Pendings to nothing are dropped and counted";
  layer.removePeer(kOther);
  EXPECT_TRUE(receive({req(4)}, "b", kOther).empty()) << "an unknown peer gets nothing";
  EXPECT_EQ(layer.outstanding(), 1u);
}

}  // namespace
}  // namespace txntest
