// The peer's requests in the transaction layer: each reaches the
// application once, repeats are answered from the cache, with Pending or
// with the refusal they got, acks and the long timer clear the cache, and
// bad or stray input is dropped.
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

TEST_F(TxnTest, RequestsPastTheBoundAreRefusedWithAnErrorKeptForTheirRepeats) {
  for (U32 id = 1; id <= kMostOutstanding; ++id) receive({req(id)});
  EXPECT_TRUE(receive({req(9)}).empty());
  auto sent = sink.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].what, "error");
  EXPECT_EQ(sent[0].id, 9u);
  EXPECT_EQ(sent[0].code, kErrInsufficientResources);
  answer(1);
  EXPECT_EQ(receive({req(10)}), std::vector<U32>{10}) << "an answer makes room";
  EXPECT_TRUE(receive({req(9)}, "b").empty()) << "a refused request stays refused";
  sent = sink.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].code, kErrInsufficientResources) << "one transaction, one answer";
  EXPECT_EQ(sent[0].via, "b");
}

TEST_F(TxnTest, TheCacheIsBoundedByRefusingNewRequestsNeverByForgetting) {
  const U32 past = static_cast<U32>(kRepliesKept) + 4;
  for (U32 id = 1; id <= past; ++id) {
    receive({req(id)});
    answer(id);
  }
  auto sent = sink.take();
  ASSERT_EQ(sent.size(), 4u) << "the requests past the replies kept";
  EXPECT_EQ(sent[0].id, kRepliesKept + 1);
  EXPECT_EQ(sent[0].code, kErrInsufficientResources);
  for (U32 id = 1; id <= kRepliesKept; ++id) EXPECT_TRUE(receive({req(id)}).empty()) << id;
  EXPECT_EQ(sink.take().size(), kRepliesKept) << "every reply is still there";

  receive({ack(1, 2)});
  EXPECT_EQ(receive({req(past + 1), req(past + 2), req(past + 3)}), (std::vector<U32>{past + 1, past + 2}))
      << "an ack makes room";
  sink.take();

  // Refusals and acked requests keep only an id; past their bound a
  // request gets nothing, and its repeat is judged anew.
  const U32 bound = static_cast<U32>(kRepliesKept * kKeptIdsPerCachedReply);
  for (U32 id = past + 4; id <= bound; ++id) receive({req(id)});
  EXPECT_EQ(sink.take().size(), bound - past - 3) << "each refused";
  const U32 id = bound + 1;
  Arrivals counts;
  EXPECT_TRUE(receive({req(id)}, "a", kPeer, &counts).empty());
  EXPECT_EQ(counts.unanswered, 1u);
  EXPECT_TRUE(sink.take().empty()) << "no room to keep a refusal: no answer";
  run(kLongTimerMs);
  sink.take();
  EXPECT_EQ(receive({req(id)}), std::vector<U32>{id}) << "once the long timer freed the cache";
}

// A peer's id never comes up twice within LONG-TIMER of its answer, and
// every repeat gets that answer, the way the repeat came.
class OnceTest;
struct OnceCase {
  const char* name;
  U32 id;
  // Leaves the request id answered, the answer issued at the clock's time.
  void (OnceTest::*setup)();
  std::string answer;  // what a repeat gets: "resend" (of "reply<id>"), "error"
  U16 code;
};
void PrintTo(const OnceCase& c, std::ostream* os) { *os << c.name; }

class OnceTest : public TxnFixture<::testing::TestWithParam<OnceCase>> {
 public:
  void repliesPastTheCache() {
    first();
    answer(kId);
    for (U32 other = 100; other < 100 + kRepliesKept + 4; ++other) {
      receive({req(other)});
      answer(other);
    }
  }
  void refusedWhenFull() {
    for (U32 other = 100; other < 100 + kMostOutstanding; ++other) receive({req(other)});
    EXPECT_TRUE(receive({req(kId)}).empty());
    for (U32 other = 100; other < 100 + kMostOutstanding; ++other) answer(other);
  }
  void replyNotSent() {
    first();
    answer(kId, nullptr, kPeer, false);
    run(1000);
    sink.down = true;
    EXPECT_TRUE(receive({req(kId)}, "b").empty()) << "its send fails too";
    sink.down = false;
    run(kLongTimerMs - 2000);
    EXPECT_TRUE(receive({req(kId)}, "c").empty()) << "the first time it goes out";
  }
  void slowerThanLongTimer() {
    first();
    run(kLongTimerMs + kPendingRepeatMs);
    EXPECT_TRUE(receive({req(kId)}, "b").empty()) << "still executing";
    bool immAck = false;
    answer(kId, &immAck);
    EXPECT_TRUE(immAck) << "the final reply after Pendings asks for its ack";
  }
  void reservedId() {}
  void readBrokenFirst() { layer.brokenRequest(kPeer, kSender, via("a"), kId, 400); }

  static constexpr U32 kId = 5;

 private:
  void first() { ASSERT_EQ(receive({req(kId)}), std::vector<U32>{kId}); }
};

TEST_P(OnceTest, APeersIdNeverComesUpTwiceWithinTheLongTimer) {
  const OnceCase& c = GetParam();
  (this->*c.setup)();
  sink.take();
  for (Millis wait : {Millis{0}, kLongTimerMs - 1}) {
    SCOPED_TRACE(wait);
    run(wait);
    EXPECT_TRUE(receive({req(c.id)}, "r").empty()) << "not executed";
    std::vector<Sent> answers;
    for (const Sent& s : sink.take()) {
      if (s.via == "r") answers.push_back(s);
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].what, c.answer);
    if (c.answer == "resend") {
      EXPECT_EQ(answers[0].copy, "reply" + std::to_string(c.id));
    } else {
      EXPECT_EQ(answers[0].id, c.id);
      EXPECT_EQ(answers[0].code, c.code);
    }
  }
}

const OnceCase kOnceCases[] = {
    {"RepliesPastTheCachesSize", OnceTest::kId, &OnceTest::repliesPastTheCache, "resend", 0},
    {"RefusedWith510", OnceTest::kId, &OnceTest::refusedWhenFull, "error", kErrInsufficientResources},
    {"ReplySendFailed", OnceTest::kId, &OnceTest::replyNotSent, "resend", 0},
    {"ApplicationSlowerThanTheLongTimer", OnceTest::kId, &OnceTest::slowerThanLongTimer, "resend", 0},
    {"IdZero", 0, &OnceTest::reservedId, "error", kErrTransactionSyntax},
    {"ReadBrokenFirst", OnceTest::kId, &OnceTest::readBrokenFirst, "error", 400},
};
INSTANTIATE_TEST_SUITE_P(Cases, OnceTest, ::testing::ValuesIn(kOnceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ids are their sender's (H.248.1 D.1.1), and one application answers
// the peers of a group by id alone: the request of a second sender (of the
// same peer or another of the group) with an id that is up waits, with
// Pendings, until the first is answered, then goes up; each reply goes to
// the request it answers and stays with it for its repeats.
TEST_F(TxnTest, ARequestWhoseIdIsUpForAnotherSenderOfTheGroupWaitsItsTurn) {
  layer.addPeer(kOther, Transport::Udp, kPeer);
  struct Asker {
    PeerKey peer;
    std::string sender, way;
  };
  const Asker first{kPeer, "mgc-one", "a"}, second{kPeer, "mgc-two", "b"}, third{kOther, "mgc-three", "c"};
  EXPECT_EQ(receive({req(7)}, first.way, first.peer, nullptr, first.sender), std::vector<U32>{7});
  EXPECT_TRUE(receive({req(7)}, second.way, second.peer, nullptr, second.sender).empty()) << "held";
  EXPECT_TRUE(receive({req(7)}, third.way, third.peer, nullptr, third.sender).empty()) << "held";
  EXPECT_EQ(receive({req(8)}, second.way, second.peer, nullptr, second.sender), std::vector<U32>{8})
      << "another id goes up at once";
  auto sent = sink.take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].what, "held");
  EXPECT_EQ(sent[1].what, "held");
  EXPECT_EQ(layer.requester(kPeer, 7).value_or(0), kPeer);
  EXPECT_TRUE(receive({req(7)}, "b2", second.peer, nullptr, second.sender).empty());
  sent = sink.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].what, "pending") << "a waiting request's repeat: it is worked on";
  EXPECT_EQ(sent[0].via, "b2");

  for (const Asker* a : {&first, &second, &third}) {
    SCOPED_TRACE(a->sender);
    EXPECT_EQ(layer.requester(kPeer, 7).value_or(0), a->peer);
    EXPECT_EQ(answer(7, nullptr, a->peer, true, "reply for " + a->sender), a->way) << "back to the one it answers";
    sent = sink.take();
    if (a != &third) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].what, "up") << "the next one's turn";
      EXPECT_EQ(sent[0].peer, a == &first ? second.peer : third.peer);
    }
  }
  EXPECT_FALSE(layer.requester(kPeer, 7));
  for (const Asker* a : {&first, &second, &third}) {
    EXPECT_TRUE(receive({req(7)}, "r", a->peer, nullptr, a->sender).empty());
    sent = sink.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].copy, "reply for " + a->sender) << "a repeat gets its own sender's reply";
  }

  // A peer that goes leaves the turn of its request up to the next of
  // another peer; its own waiting ones never go up.
  receive({req(9)}, first.way, first.peer, nullptr, first.sender);
  receive({req(9)}, second.way, second.peer, nullptr, second.sender);
  receive({req(9)}, third.way, third.peer, nullptr, third.sender);
  sink.take();
  layer.removePeer(kPeer);
  sent = sink.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].what, "up");
  EXPECT_EQ(sent[0].peer, third.peer);
  EXPECT_EQ(layer.requester(kPeer, 9).value_or(0), third.peer);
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
