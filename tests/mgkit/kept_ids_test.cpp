// Ids kept for LONG-TIMER in runs: consecutive ids with one answer share a
// run, an id that fills a gap joins two, other answers and other windows
// of time keep runs of their own, and each id is kept from LONG-TIMER to
// a window more after its time.
#include <gtest/gtest.h>

#include "h248/txn/kept_ids.h"
#include "h248/txn/txn_timing.h"

namespace {

using mgkit::txn::KeptIds;
using mgkit::txn::kKeptWindowMs;
using mgkit::txn::kLongTimerMs;
using mgkit::txn::kNoAnswer;
using mgkit::txn::Millis;

TEST(KeptIds, IdsNextToARunWithItsAnswerJoinIt) {
  struct Step {
    const char* what;
    U32 id;
    U16 answer;
    Millis at;
    bool takesRun;
    std::size_t runs;  // after it
  };
  const Step steps[] = {
      {"a first id", 5, kNoAnswer, 0, true, 1},
      {"the next", 6, kNoAnswer, 10, false, 1},
      {"the one before", 4, kNoAnswer, 20, false, 1},
      {"one past a gap", 8, kNoAnswer, 30, true, 2},
      {"the gap, joining two", 7, kNoAnswer, 40, false, 1},
      {"one kept already", 6, 510, 50, false, 1},
      {"another answer", 9, 510, 60, true, 2},
      {"another window", 10, 510, kKeptWindowMs, true, 3},
      {"the last id", 0xFFFFFFFF, 400, 70, true, 4},
      {"before it", 0xFFFFFFFE, 400, 80, false, 4},
  };
  KeptIds kept;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(kept.takesRun(s.id, s.answer, s.at), s.takesRun);
    kept.add(s.id, s.answer, s.at);
    EXPECT_EQ(kept.runs(), s.runs);
  }
  EXPECT_EQ(kept.find(6), kNoAnswer) << "an id keeps its first answer";
  EXPECT_EQ(kept.find(9), 510);
  EXPECT_EQ(kept.find(10), 510);
  EXPECT_FALSE(kept.find(3));
  EXPECT_FALSE(kept.find(11));
  EXPECT_EQ(kept.runEnd(4), 8u);
  EXPECT_EQ(kept.runEnd(0xFFFFFFFE), 0xFFFFFFFFu);
  EXPECT_FALSE(kept.runEnd(11));

  EXPECT_EQ(kept.nextDue(), kKeptWindowMs + kLongTimerMs);
  kept.expire(kKeptWindowMs + kLongTimerMs - 1);
  EXPECT_EQ(kept.runs(), 4u) << "every id LONG-TIMER at least";
  kept.expire(kKeptWindowMs + kLongTimerMs);
  EXPECT_EQ(kept.runs(), 1u) << "the first window's time is over";
  EXPECT_FALSE(kept.find(5));
  EXPECT_EQ(kept.find(10), 510);
  kept.expire(2 * kKeptWindowMs + kLongTimerMs);
  EXPECT_TRUE(kept.empty());
}

}  // namespace
