// The session table alone: rotating search for a free slot, mirror match,
// lookup by server identity, release states.
#include <gtest/gtest.h>

#include <cstring>

#include "node_fixture.h"
#include "session_table.h"

namespace zlqtest {
namespace {

// Exercises taking, finding and releasing slots directly on the process-wide table, with no server
// involved. SetUp zeroes the table and its rotating index before each test, since both are globals
// that would otherwise carry over. The tests then plant init values and identities in chosen slots
// and check which slot a call picks.
class SessionTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(zlqtc_rtp_session_table, 0, sizeof zlqtc_rtp_session_table);
    zlqtc_rtp_session_table_idx = 0;
  }
};

TEST_F(SessionTableTest, RotatesFromSlotOneAndWraps) {
  zlqtc_rtp_session_t* s = nullptr;
  ASSERT_EQ(zlqtc_get_free_rtp_session(&s), 0);
  EXPECT_EQ(s, &zlqtc_rtp_session_table[1]);
  EXPECT_EQ(s->index, 1u);
  EXPECT_EQ(s->init, 1u);
  // Without this release slot 1 would still be held, and the wrap below would land on slot 2.
  zlqtc_release_rtp_session(s);
  // The next search starts at 4999 + 1 = 5000, the last slot, and the one after it has to wrap to
  // 1.
  zlqtc_rtp_session_table_idx = MAX_ZLQTC_SESSIONS - 1;
  ASSERT_EQ(zlqtc_get_free_rtp_session(&s), 0);
  EXPECT_EQ(s->index, 5000u);
  ASSERT_EQ(zlqtc_get_free_rtp_session(&s), 0);
  EXPECT_EQ(s->index, 1u);  // slot 0 is never handed out
}

TEST_F(SessionTableTest, FullTableFailsAndLeavesTheOutputAlone) {
  for (int i = 1; i <= MAX_ZLQTC_SESSIONS; ++i) zlqtc_rtp_session_table[i].init = 1;
  zlqtc_rtp_session_table_idx = 10;
  // A bogus pointer that is never dereferenced; it shows that a failed search does not even store
  // null.
  zlqtc_rtp_session_t* s = reinterpret_cast<zlqtc_rtp_session_t*>(0x1);
  EXPECT_EQ(zlqtc_get_free_rtp_session(&s), -1);
  EXPECT_EQ(s, reinterpret_cast<zlqtc_rtp_session_t*>(0x1));
  EXPECT_EQ(zlqtc_rtp_session_table_idx, 11);  // 5001 steps: all slots and one more
}

TEST_F(SessionTableTest, TakingASlotClearsWhatAnEarlierSessionLeft) {
  zlqtc_rtp_session_table[1].codec_reply.tx_fd = reinterpret_cast<void*>(5);
  zlqtc_rtp_session_table[1].server_rtp_index = 0x10001;
  zlqtc_rtp_session_t* s = nullptr;
  ASSERT_EQ(zlqtc_get_free_rtp_session(&s), 0);
  EXPECT_EQ(s->codec_reply.tx_fd, nullptr);
  EXPECT_EQ(s->server_rtp_index, 0u);
}

TEST_F(SessionTableTest, FindsHeldSessionsByIdentityOnly) {
  zlqtc_rtp_session_table[3] = {};
  zlqtc_rtp_session_table[3].server_rtp_index = 0x20001;  // free slot with an old identity
  zlqtc_rtp_session_table[7].init = 1;
  zlqtc_rtp_session_table[7].server_rtp_index = 0x20001;
  zlqtc_rtp_session_table[9].init = 3;
  zlqtc_rtp_session_table[9].server_rtp_index = 0x20001;
  zlqtc_codec_reply_t reply{};
  reply.codec_rtp_session_idx = 0x20001;
  zlqtc_rtp_session_t* s = nullptr;
  ASSERT_EQ(zlqtc_find_rtp_session(&reply, &s), 0);
  EXPECT_EQ(s, &zlqtc_rtp_session_table[7]);  // the lower index when handles do not tell
  reply.codec_rtp_session_idx = 0x20002;
  EXPECT_EQ(zlqtc_find_rtp_session(&reply, &s), -1);
}

TEST_F(SessionTableTest, ReleaseStates) {
  // State 2 means two users, so a release leaves 3; from 1 or 3 the slot becomes free at 0.
  // Releasing a free slot succeeds and changes nothing, while an unknown state such as 4 is
  // refused and kept.
  struct {
    uint32_t before, after;
    int rc;
  } const cases[] = {{2, 3, 0}, {1, 0, 0}, {3, 0, 0}, {0, 0, 0}, {4, 4, -1}};
  for (const auto& c : cases) {
    zlqtc_rtp_session_t s{};
    s.init = c.before;
    EXPECT_EQ(zlqtc_release_rtp_session(&s), c.rc) << c.before;
    EXPECT_EQ(s.init, c.after) << c.before;
  }
}

}  // namespace
}  // namespace zlqtest
