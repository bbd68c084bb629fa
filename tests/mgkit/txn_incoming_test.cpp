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
  EXPECT_EQ(receive({req(2)}), std::vector<U32>{2}) << "after the long timer an id is new again";
  EXPECT_TRUE(receive({req(1)}).empty()) << "an acked id, in a run, up to a second more";
  run(kKeptWindowMs);
  EXPECT_EQ(receive({req(1)}), std::vector<U32>{1});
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

// The replies kept for a peer are bounded by refusing what is new (510),
// never by forgetting: in number and in bytes; an ack makes room.
struct ReplyBound {
  const char* name;
  std::size_t replyBytes;
  U32 kept;  // the replies kept before a request is refused
};
void PrintTo(const ReplyBound& c, std::ostream* os) { *os << c.name; }

class RepliesKept : public TxnFixture<::testing::TestWithParam<ReplyBound>> {
 protected:
  // The peer asks id and the application answers: false when it was refused.
  bool asked(U32 id) {
    if (receive({req(id)}) != std::vector<U32>{id}) return false;
    answer(id, nullptr, kPeer, true, "", GetParam().replyBytes);
    return true;
  }
};

TEST_P(RepliesKept, AreBoundedByRefusingNewRequestsNeverByForgetting) {
  const ReplyBound& c = GetParam();
  U32 id = 1;
  while (id <= 2 * kRepliesKept && asked(id)) ++id;
  EXPECT_EQ(id - 1, c.kept);
  auto sent = sink.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].what, "error");
  EXPECT_EQ(sent[0].id, id);
  EXPECT_EQ(sent[0].code, kErrInsufficientResources);
  EXPECT_EQ(layer.figures(kPeer).replyBytes, c.kept * c.replyBytes);
  for (U32 kept = 1; kept <= c.kept; ++kept) EXPECT_TRUE(receive({req(kept)}).empty()) << kept;
  sent = sink.take();
  ASSERT_EQ(sent.size(), c.kept) << "every reply is still there";
  EXPECT_EQ(sent[0].copy, "reply1");

  receive({ack(1, 2)});
  EXPECT_TRUE(asked(id + 1));
  EXPECT_TRUE(asked(id + 2));
  EXPECT_FALSE(asked(id + 3)) << "an ack of two makes room for two";
}

const ReplyBound kReplyBounds[] = {
    {"InNumber", 100, static_cast<U32>(kRepliesKept)},
    {"InBytes", kReplyBytesKept / 4 + 1, 4},
};
INSTANTIATE_TEST_SUITE_P(Bounds, RepliesKept, ::testing::ValuesIn(kReplyBounds),
                         [](const auto& info) { return std::string(info.param.name); });

// Acked ids are kept in runs: a peer that acks each reply is answered
// however many requests it sends within LONG-TIMER, its ids taking a
// record a second, not one each; an acked id still drops stray copies.
TEST_F(TxnTest, AnAckingPeerIsServedFarPastTheRecordsItsIdsMayTake) {
  const U32 many = static_cast<U32>(100 * kRepliesKept * kIdRecordsPerCachedReply);
  for (U32 id = 1; id <= many; ++id) {
    ASSERT_EQ(receive({req(id)}), std::vector<U32>{id});
    answer(id);
    receive({ack(id)});
    if (id % 1000 == 0) run(kKeptWindowMs);
  }
  EXPECT_TRUE(sink.take().empty()) << "nothing refused";
  EXPECT_LE(layer.figures(kPeer).idRecords, many / 1000 + 1) << "a run a window, not a record an id";
  EXPECT_EQ(layer.figures(kPeer).replyBytes, 0u);
  EXPECT_TRUE(receive({req(1), req(many / 2), req(many)}).empty());
  EXPECT_TRUE(sink.take().empty()) << "acked: stray copies, nothing to say";
}

// Ids acked out of order take a record each: past the records a peer's
// ids may take, a new request is refused (510), never met with silence;
// that refusal is not kept, so its repeat is judged anew; nothing kept is
// forgotten before LONG-TIMER.
TEST_F(TxnTest, PastTheRecordsItsIdsMayTakeARequestIsRefusedNeverUnanswered) {
  const U32 records = static_cast<U32>(kRepliesKept * kIdRecordsPerCachedReply);
  for (U32 n = 0; n < records; ++n) {
    const U32 id = 2 * n + 1;
    receive({req(id)});
    answer(id);
    receive({ack(id)});
  }
  EXPECT_EQ(layer.figures(kPeer).idRecords, records);
  const U32 id = 2 * records + 1;
  for (int repeat = 0; repeat < 2; ++repeat) {
    Arrivals counts;
    EXPECT_TRUE(receive({req(id)}, "a", kPeer, &counts).empty());
    EXPECT_EQ(counts.unkept, 1u);
    auto sent = sink.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].what, "error");
    EXPECT_EQ(sent[0].code, kErrInsufficientResources);
  }
  EXPECT_TRUE(receive({req(1), req(id - 2)}).empty()) << "the acked ids are kept";
  EXPECT_TRUE(sink.take().empty());
  run(kLongTimerMs + kKeptWindowMs);
  EXPECT_EQ(receive({req(id)}), std::vector<U32>{id}) << "once LONG-TIMER freed the records";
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
