// Our requests in the transaction layer: ids counted per peer, resends
// (with back-off over UDP, on a simple timer over TCP), one time-out,
// Pending and the long interval, replies once, acks, requests ended.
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

// The peer may keep its reply to an id LONG-TIMER (H.248.1 D.1.1): our
// count, when it starts again at 1 past 4294967295, passes the ids that
// ended within it, as it passes those outstanding.
TEST_F(TxnTest, OurCountNeverGivesAnIdUsedWithinTheLongTimer) {
  const U32 answered = sendRequest();
  const U32 ended = sendRequest();
  const U32 open = sendRequest();
  receive({reply(answered)});
  ASSERT_TRUE(layer.endRequest(kPeer, ended));
  EXPECT_EQ(sendRequest(kPeer, 0xFFFFFFFF), 0xFFFFFFFFu);
  receive({reply(0xFFFFFFFF)});
  EXPECT_EQ(sendRequest(), 4u) << "past " << answered << " and " << ended << ", ended, and " << open
                               << ", outstanding";
  receive({reply(open), reply(4)});
  run(kLongTimerMs + kKeptWindowMs);
  EXPECT_EQ(sendRequest(kPeer, 0xFFFFFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(sendRequest(), 1u) << "once LONG-TIMER is over";
}

// A silent peer: the copies of our request and when it is given up, over
// UDP with a short and a long round trip, and over TCP.
struct SilentCase {
  const char* name;
  Transport transport;
  Millis initRtt;
  std::size_t minResends, maxResends;
  Millis minGiveUp, maxGiveUp;  // after the first sending
};
void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

class SilentPeer : public TxnFixture<::testing::TestWithParam<SilentCase>> {};

TEST_P(SilentPeer, IsSentCopiesThenGivenUpOnce) {
  const SilentCase& c = GetParam();
  constexpr PeerKey kSilent = 9;
  layer.setLimits(Limits{kMostOutstanding, c.initRtt, kRepliesKept});
  layer.addPeer(kSilent, c.transport, kSilent);
  const U32 id = sendRequest(kSilent);
  std::vector<Millis> resentAt;
  Millis gaveUp = 0;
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
        EXPECT_EQ(gaveUp, 0) << "the application hears it once";
        gaveUp = t;
      }
    }
  }
  EXPECT_GE(resentAt.size(), c.minResends);
  EXPECT_LE(resentAt.size(), c.maxResends);
  ASSERT_FALSE(resentAt.empty());
  EXPECT_LE(resentAt.back(), kMaxRepeatSpanMs) << "no copy after T-MAX";
  EXPECT_GE(gaveUp, c.minGiveUp);
  EXPECT_LE(gaveUp, c.maxGiveUp);
  EXPECT_EQ(layer.outstanding(), 0u);
  if (c.transport == Transport::Tcp) {
    for (std::size_t i = 0; i < resentAt.size(); ++i) EXPECT_EQ(resentAt[i], kTcpResendMs * Millis(i + 1));
    return;
  }
  // Over UDP the wait doubles from the round trip (within half of it, at
  // most 4 s).
  EXPECT_EQ(resentAt[0], c.initRtt) << "the first resend after the initial round trip";
  Millis delay = c.initRtt;
  for (std::size_t i = 1; i < resentAt.size(); ++i) {
    delay = std::min<Millis>(delay * 2, 2 * kMaxResendIntervalMs);
    const Millis gap = resentAt[i] - resentAt[i - 1];
    EXPECT_GE(gap, delay / 2) << "resend " << i;
    EXPECT_LE(gap, std::min(delay, kMaxResendIntervalMs)) << "resend " << i;
  }
}

const SilentCase kSilentCases[] = {
    // Ten resends (about 20 s at most), then one wait more.
    {"UdpShortRoundTrip", Transport::Udp, 100, kMaxResends, kMaxResends, 12000, kMaxRepeatSpanMs},
    // T-MAX comes before the tenth resend.
    {"UdpLongRoundTrip", Transport::Udp, 3000, 6, kMaxResends - 1, kMaxRepeatSpanMs, kLongTimerMs + 4000},
    {"Tcp", Transport::Tcp, 100, 2, 2, 3 * kTcpResendMs, 3 * kTcpResendMs},
};
INSTANTIATE_TEST_SUITE_P(Cases, SilentPeer, ::testing::ValuesIn(kSilentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TxnTest, APeerThatKeepsSendingPendingIsNeverGivenUp) {
  for (PeerKey peer : {kPeer, kTcpPeer}) {
    SCOPED_TRACE(peer);
    const U32 id = sendRequest(peer);
    run(50);
    for (int second = 0; second < 60; ++second) {
      EXPECT_TRUE(receive({pend(id)}, "a", peer).empty()) << "a Pending is the layer's";
      run(1000);
    }
    EXPECT_TRUE(sink.take().empty()) << "neither resent nor given up";
    run(kLongResendMs - 1000);
    auto sent = sink.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].what, "resend") << "from its last Pending, long past the first sending";
    EXPECT_EQ(receive({reply(id)}, "a", peer), std::vector<U32>{id});
    EXPECT_EQ(sink.take().size(), 1u) << "the reply after Pendings is acked";
  }
}

// Its way to the peer made again (a TCP connection lost), each of our
// requests goes again at once, its schedule as it was.
TEST_F(TxnTest, OurRequestsGoAgainWhenTheWayToThePeerIsMadeAgain) {
  const U32 first = sendRequest(kTcpPeer);
  const U32 second = sendRequest(kTcpPeer);
  run(1000);
  layer.sendAgain(kTcpPeer);
  layer.sendAgain(kPeer);  // it has none
  auto sent = sink.take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].copy, "req" + std::to_string(first));
  EXPECT_EQ(sent[1].copy, "req" + std::to_string(second));
  run(kTcpResendMs - 1001);
  EXPECT_TRUE(sink.take().empty());
  run(1);
  EXPECT_EQ(sink.take().size(), 2u) << "their timers as they were";
}

TEST_F(TxnTest, AfterAPendingAndSilenceTheRequestIsResentAtTheLongInterval) {
  for (PeerKey peer : {kPeer, kTcpPeer}) {
    SCOPED_TRACE(peer);
    const U32 id = sendRequest(peer);
    run(50);
    sink.take();
    receive({pend(id)}, "a", peer);
    run(kLongResendMs - 1);
    EXPECT_TRUE(sink.take().empty());
    run(1);
    auto sent = sink.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].what, "resend") << "a lost reply is asked for again";
    EXPECT_EQ(sent[0].via, "");
    run(kLongTimerMs - kLongResendMs - 1);
    EXPECT_TRUE(sink.take().empty());
    run(1);
    sent = sink.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].what, "timeout") << "nothing more from the peer by T-MAX after its Pending";
  }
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
  MgMgcoTxnReq refused{};
  EXPECT_EQ(layer.reserveRequest(kOther, refused), Refusal::TooMany) << "the bound is the layer's, over all peers";
  EXPECT_EQ(refused.transId.val, 1u) << "refused, it has its id all the same, for the application to be told of it";
  EXPECT_EQ(layer.figures(kPeer).pendingOut, 8u);
  receive({reply(3)});
  EXPECT_NE(sendRequest(kOther), 0u) << "a reply makes room";
}

// The application ends its requests: one, then all those to a peer. What
// is ended is neither resent nor timed out, frees its room, and its reply
// is stray (acked still when it asks); the peer's own requests and the
// other peers' go on.
TEST_F(TxnTest, EndedRequestsStopAndTheirRepliesAreStray) {
  const U32 ended = sendRequest();
  const U32 kept = sendRequest();
  const U32 other = sendRequest(kOther, 50);  // a copy of its own name
  EXPECT_EQ(receive({req(70)}), std::vector<U32>{70});
  EXPECT_TRUE(layer.endRequest(kPeer, ended));
  EXPECT_FALSE(layer.endRequest(kPeer, ended)) << "no longer outstanding";
  EXPECT_FALSE(layer.endRequest(kOther, kept)) << "another peer's id";
  EXPECT_FALSE(layer.endRequest(99, kept)) << "no such peer";
  EXPECT_EQ(layer.figures(kPeer).pendingOut, 1u);
  EXPECT_EQ(layer.outstanding(), 3u) << "two of ours and the peer's one";

  run(kTcpResendMs);
  for (const Sent& s : sink.take()) EXPECT_NE(s.copy, "req" + std::to_string(ended)) << "not resent";
  Arrivals counts;
  EXPECT_TRUE(receive({reply(ended, true)}, "a", kPeer, &counts).empty());
  EXPECT_EQ(counts.strayReplies, 1u);
  auto sent = sink.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].what, "ack") << "a stray reply that asks is acked all the same";

  layer.endRequests(kPeer);
  EXPECT_EQ(layer.figures(kPeer).pendingOut, 0u);
  EXPECT_EQ(layer.figures(kPeer).pendingIn, 1u) << "the peer's request still runs";
  EXPECT_EQ(answer(70), "a") << "and its answer goes back the way it came";
  EXPECT_TRUE(receive({reply(kept)}).empty());
  run(3 * kLongTimerMs);
  for (const Sent& s : sink.take()) {
    EXPECT_EQ(s.peer, kOther) << s.what << " " << s.id;
    if (s.what == "timeout") {
      EXPECT_EQ(s.id, other);
    }
  }
  for (int i = 0; i < 8; ++i) EXPECT_NE(sendRequest(), 0u) << "the room is free again";
}

}  // namespace
}  // namespace txntest
