// Management transaction ids and the synchronous wait for confirms.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "common/zlq_internal.h"
#include "mg_test_app.h"

namespace {

using namespace std::chrono_literals;

// Exercises the table of pending management requests, with the test playing the layer that
// confirms them. A test takes an id, turns it into a tag, passes a status to zlq_store_result
// under that tag, directly or from a second thread, and collects it with one of the two waits. The
// tag must be taken while the id is still in use, since it ties a confirm to one use of that id.
// Tests share the global zlq_state table and the captured log, so setup and teardown bracket each
// one.
class TransTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zlq_mg_event_interface_t t = mgtest::table();
    ASSERT_EQ(zlq_mg_init_gen(&t), 0);  // the start hook resets the counter
    // Drops whatever initialisation logged, because the tests below expect exactly zero, one or
    // three lines.
    mgtest::takeLog();
  }
  void TearDown() override { ASSERT_EQ(zlq_mg_free_gen(), 0); }

  static bool logHas(const std::vector<mgtest::LogLine>& log, int level, const std::string& part) {
    for (const auto& [lvl, text] : log) {
      if (lvl == level && text.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(TransTest, IdsRunFromTwoToTwoFiftyFourThenWrapToOne) {
  for (S16 want = 2; want <= 254; ++want) {
    S16 id = zlq_get_transId();
    ASSERT_EQ(id, want);
    // A newly issued id holds ZLQ_INVALID_TRANSID until a confirm lands, which later tests use to
    // show that nothing was stored.
    EXPECT_EQ(zlq_state[id].ret, ZLQ_INVALID_TRANSID);
  }
  // The first lap starts at 2, so 1 appears only after 254; 0 and 255 are not issued.
  EXPECT_EQ(zlq_get_transId(), 1);
  EXPECT_EQ(zlq_get_transId(), 2);
}

TEST_F(TransTest, ConfirmStoredBeforeTheWaitIsReturnedWithoutADelayLine) {
  const S16 statuses[] = {LCM_PRIM_OK, LCM_PRIM_NOK, LCM_PRIM_OK_NDONE};
  for (S16 status : statuses) {
    S16 id = zlq_get_transId();
    zlq_store_result(zlq_transId_tag(id), status, nullptr, 0);
    EXPECT_EQ(LIBZLQ_WAIT_FOR_CMD_RESULT(id), status);
  }
  EXPECT_TRUE(mgtest::takeLog().empty());
}

TEST_F(TransTest, ALateConfirmIsReportedAsADelay) {
  S16 id = zlq_get_transId();
  U32 tag = zlq_transId_tag(id);
  std::thread layer([tag] {
    std::this_thread::sleep_for(300ms);  // well beyond 10 steps even on a loaded host
    zlq_store_result(tag, LCM_PRIM_OK, nullptr, 0);
  });
  // A non-fatal check, so the join below is still reached; leaving with the thread joinable would
  // end the whole program.
  EXPECT_EQ(LIBZLQ_WAIT_FOR_CMD_RESULT(id), LCM_PRIM_OK);
  layer.join();
  auto log = mgtest::takeLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].second.find("SS7 Command delayed"), std::string::npos) << log[0].second;
  // The newline in the pattern stops transid=2 from matching transid=25.
  EXPECT_NE(log[0].second.find("transid=" + std::to_string(id) + "\n"), std::string::npos);
}

TEST_F(TransTest, EightThreadsEachGetTheirOwnAnswer) {
  constexpr int kThreads = 8;
  // 8 threads times 20 rounds take 160 ids, fewer than the 254 in a lap, so no id repeats here.
  constexpr int kRounds = 20;
  std::atomic<int> wrong{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([t, &wrong] {
      for (int r = 0; r < kRounds; ++r) {
        S16 id = zlq_get_transId();
        U32 tag = zlq_transId_tag(id);
        // Answers run from 10 to 17, one per thread, so a confirm delivered to another thread's
        // wait shows as a mismatch.
        auto answer = static_cast<S16>(10 + t);
        // The "layer" answers from another thread, after a while.
        std::thread layer([tag, answer, r] {
          // Delays cycle through 0 to 400 microseconds, varying whether the confirm or the wait
          // comes first.
          std::this_thread::sleep_for(std::chrono::microseconds(100 * (r % 5)));
          zlq_store_result(tag, answer, nullptr, 0);
        });
        if (LIBZLQ_WAIT_FOR_CMD_RESULT(id) != answer) ++wrong;
        layer.join();
      }
    });
  }
  for (auto& c : callers) c.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(TransTest, NoConfirmTimesOutAndItsLateConfirmIsDropped) {
  S16 id = zlq_get_transId();
  U32 tag = zlq_transId_tag(id);
  EXPECT_EQ(LIBZLQ_WAIT_FOR_CMD_RESULT(id), -1);
  auto log = mgtest::takeLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].first, ZLQ_LOGLEVEL_CRIT);
  EXPECT_NE(log[0].second.find("SS7 Command timed out for transid=" + std::to_string(id) + "\n"),
            std::string::npos)
      << log[0].second;
  EXPECT_TRUE(logHas(log, ZLQ_LOGLEVEL_ERROR, "Error at "));
  EXPECT_TRUE(logHas(log, ZLQ_LOGLEVEL_ERROR, "Zelqora VRAK attempting to recover...\n"));
  zlq_store_result(tag, LCM_PRIM_OK, nullptr, 0);
  // Even the right tag is refused once the wait has given up: the entry keeps its -1.
  EXPECT_EQ(zlq_state[id].ret, -1);
}

TEST_F(TransTest, ALateConfirmNeverAnswersTheNextUserOfItsId) {
  S16 id = zlq_get_transId();
  U32 oldTag = zlq_transId_tag(id);
  zlq_end_transId(id, 1);  // the caller gave up on it (as a control sent without waiting)
  // With id 2, these 253 calls hand out 3 to 254 and then 1, so the next call returns 2 again.
  for (int i = 0; i < 253; ++i) zlq_get_transId();
  ASSERT_EQ(zlq_get_transId(), id) << "the id comes round again";
  U32 newTag = zlq_transId_tag(id);
  EXPECT_NE(newTag, oldTag);
  EXPECT_EQ(newTag & 0xFF, static_cast<U32>(id));

  zlq_store_result(oldTag, LCM_PRIM_NOK, nullptr, 0);
  EXPECT_EQ(zlq_state[id].ret, ZLQ_INVALID_TRANSID) << "old answer must not land";
  // The bare id equals the tag's low byte, but its upper bits don't match.
  zlq_store_result(id, LCM_PRIM_NOK, nullptr, 0);  // a bare id names no request of ours
  EXPECT_EQ(zlq_state[id].ret, ZLQ_INVALID_TRANSID);
  zlq_store_result(newTag, LCM_PRIM_OK_NDONE, nullptr, 0);
  EXPECT_EQ(LIBZLQ_WAIT_FOR_CMD_RESULT(id), LCM_PRIM_OK_NDONE);
}

TEST_F(TransTest, ConfirmsOutsideTheTableAreDropped) {
  // The low byte of 0x1FF and of 0xFFFFFFFF is 255, so these values cover both ends just outside 1
  // to 254.
  for (U32 transId : {0u, 255u, 0x1FFu, 0xFFFFFFFFu}) {
    zlq_store_result(transId, LCM_PRIM_OK, nullptr, 0);  // must not write anything
  }
  EXPECT_EQ(LIBZLQ_WAIT_FOR_CMD_RESULT(0), -1);
  EXPECT_EQ(LIBZLQ_WAIT_FOR_CMD_RESULT(255), -1);
}

TEST_F(TransTest, StatusWaitCopiesOnlyAPositiveConfirmAndForgetsTheBuffer) {
  struct Record {
    int a, b;
  };
  const Record cfm{1, 2};

  // The 7s mark an untouched buffer: a copied confirm turns them into 1 and 2.
  Record out{7, 7};
  S16 id = zlq_get_transId();
  zlq_state[id].obj = &out;
  zlq_store_result(zlq_transId_tag(id), LCM_PRIM_OK, &cfm, sizeof cfm);
  EXPECT_EQ(zlq_wait_sta_result(id), LCM_PRIM_OK);
  EXPECT_EQ(out.a, 1);
  EXPECT_EQ(out.b, 2);

  Record refused{7, 7};
  id = zlq_get_transId();
  zlq_state[id].obj = &refused;
  zlq_store_result(zlq_transId_tag(id), LCM_PRIM_NOK, &cfm, sizeof cfm);
  EXPECT_EQ(zlq_wait_sta_result(id), LCM_PRIM_NOK);
  EXPECT_EQ(refused.a, 7);

  Record gone{7, 7};
  id = zlq_get_transId();
  U32 tag = zlq_transId_tag(id);
  zlq_state[id].obj = &gone;
  EXPECT_EQ(zlq_wait_sta_result(id), -1);
  zlq_store_result(tag, LCM_PRIM_OK, &cfm, sizeof cfm);
  EXPECT_EQ(gone.a, 7) << "a confirm after the wait must not write the caller's buffer";
  // The buffer lives on the caller's stack, so a pointer kept after the wait would dangle.
  EXPECT_EQ(zlq_state[id].obj, nullptr);
  EXPECT_TRUE(mgtest::takeLog().empty()) << "the status wait gives up silently";
}

}  // namespace
