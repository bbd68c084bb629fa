// Each connection's limits on the times they are given: what a connection
// does (reads, at times), and when it is first past a limit, and which.
#include "convergence/transport/stream_watch.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace mgkit::tpt;
using std::chrono::milliseconds;
using Time = StreamWatch::Time;

constexpr ConnId kConn = 1;

Endpoint host(U32 address) {
  CmTptAddr a{};
  a.type = CM_TPTADDR_IPV4;
  a.u.ipv4TptAddr.address = address;
  a.u.ipv4TptAddr.port = 5000;
  return *endpointOf(a);
}

StreamLimits limits() {
  StreamLimits l;
  l.idle = milliseconds(1000);
  l.halfFrame = milliseconds(300);
  return l;
}

// Bytes read at a time: whole messages among them, one left unfinished.
struct Read {
  int atMs;
  bool whole;
  bool unfinished;
};

TEST(StreamWatch, AConnectionIsClosedWhenNoWholeMessageComesInTime) {
  const struct {
    const char* what;
    bool accepted;
    std::vector<Read> reads;
    std::optional<int> dueMs;  // nothing: never due
    CloseCause cause;
  } cases[] = {
      {"accepted, nothing read", true, {}, 1000, CloseCause::Idle},
      {"accepted, a message begun", true, {{100, false, true}}, 400, CloseCause::HalfFrame},
      {"accepted, a whole message", true, {{100, true, false}}, std::nullopt, CloseCause::Idle},
      {"a message trickling in", true, {{0, true, false}, {100, false, true}, {350, false, true}}, 400,
       CloseCause::HalfFrame},
      {"one ends and the next begins in one read", true, {{0, false, true}, {250, true, true}}, 550,
       CloseCause::HalfFrame},
      {"a message begun, then ended", true, {{0, true, false}, {100, false, true}, {350, true, false}},
       std::nullopt, CloseCause::Idle},
      {"started, nothing read", false, {}, std::nullopt, CloseCause::Idle},
      {"started, a message begun", false, {{2000, false, true}}, 2300, CloseCause::HalfFrame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StreamWatch watch(limits());
    const Time t0{};
    if (c.accepted)
      EXPECT_EQ(watch.accepted(kConn, host(0x7F000001), t0), kNoConn);
    else
      watch.started(kConn);
    for (const Read& r : c.reads) watch.read(kConn, r.whole, r.unfinished, t0 + milliseconds(r.atMs));
    if (!c.dueMs) {
      EXPECT_EQ(watch.nextDue(), StreamWatch::kNever);
      EXPECT_TRUE(watch.overdue(t0 + milliseconds(100000)).empty());
      continue;
    }
    const Time due = t0 + milliseconds(*c.dueMs);
    EXPECT_EQ(watch.nextDue(), due);
    EXPECT_TRUE(watch.overdue(due - milliseconds(1)).empty());
    const auto overdue = watch.overdue(due);
    ASSERT_EQ(overdue.size(), 1u);
    EXPECT_EQ(overdue[0].first, kConn);
    EXPECT_EQ(overdue[0].second, c.cause);
    watch.forget(kConn);
    EXPECT_EQ(watch.nextDue(), StreamWatch::kNever);
  }
}

// Past its host's bound a new connection takes the place of the quietest
// from that host: one without a message yet, the oldest, before one with
// some, the one whose last came first. Other hosts and started ones are
// counted apart.
TEST(StreamWatch, TheQuietestOfAHostGivesWay) {
  StreamLimits l = limits();
  l.acceptedPerHost = 3;
  StreamWatch watch(l);
  const Time t0{};
  auto at = [&](int ms) { return t0 + milliseconds(ms); };
  const Endpoint a = host(0x7F000001), b = host(0x7F000002);
  watch.started(10);
  EXPECT_EQ(watch.accepted(1, a, at(0)), kNoConn);
  EXPECT_EQ(watch.accepted(2, a, at(10)), kNoConn);
  EXPECT_EQ(watch.accepted(3, a, at(20)), kNoConn);
  EXPECT_EQ(watch.accepted(20, b, at(30)), kNoConn) << "another host";
  watch.read(1, true, false, at(40));
  EXPECT_EQ(watch.accepted(4, a, at(50)), 2u) << "the oldest without a message";
  EXPECT_EQ(watch.accepted(5, a, at(60)), 3u);
  watch.read(4, true, false, at(70));
  watch.read(5, true, false, at(80));
  watch.read(1, true, false, at(90));
  EXPECT_EQ(watch.accepted(6, a, at(100)), 4u) << "all spoke: the one whose last came first";
  EXPECT_EQ(watch.overdue(at(1100)).size(), 2u) << "6 and 20: no message yet; 2, 3 and 4 forgotten";
}

}  // namespace
