// Packet queue sets: list order, extraction by identity, and timers.
#include <gtest/gtest.h>

#include <array>

#include "pkt_queue.h"

namespace {

using namespace octvc1;

// Checks a set of packet lists that link packets through pointers inside the packets themselves,
// so the fixture owns the five packets and the set only borrows them. Each test starts with a
// newly opened set and with packets whose session id is 0x10000 + i and transaction id i, so no
// two share an identity. The tests put packets on a list, take them off by position, identity or
// expired timer, and count what remains. Closing the set at teardown must leave every packet
// unlinked.
class PktQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(PktApiPktQueueOpen(nullptr, &q_), 0u);
    for (uint32_t i = 0; i < pkts_.size(); ++i) {
      PktApiPktInit(&pkts_[i], 1);
      pkts_[i].ulSessionId = 0x10000 + i;
      pkts_[i].ulTransactionId = i;
    }
  }
  void TearDown() override {
    EXPECT_EQ(PktApiPktQueueClose(&q_), 0u);
    for (auto& p : pkts_) EXPECT_TRUE(p.pNext == nullptr && p.pPrevious == nullptr);
  }
  // Puts packet i with a timer and a start `ago_ms` in the past.
  void PutAged(uint32_t list, uint32_t i, uint32_t timeout_ms, uint32_t ago_ms) {
    pkts_[i].ulTimeoutMs = timeout_ms;
    ASSERT_EQ(PktApiPktQueuePut(list, &q_, &pkts_[i]), 0u);
    // Moved back only after the put, so the shift applies to the start time of a packet already
    // queued. With a timeout of 5000 and an age of 10000 the timer is 5000 ms overdue.
    pkts_[i].ulStartTimeMs -= ago_ms;
  }
  tPKTAPI_PKT_Q_INF q_;
  std::array<tPKTAPI_PKT_INF, 5> pkts_;
};

TEST_F(PktQueue, FifoOrderAndExtraction) {
  for (auto& p : pkts_) ASSERT_EQ(PktApiPktQueuePut(kListWaiting, &q_, &p), 0u);
  EXPECT_EQ(PktApiPktQueueCountGet(kListWaiting, &q_), 5u);
  EXPECT_EQ(PktApiPktQueueExtract(kListWaiting, &q_, 0x10002, 3), nullptr);  // id pair no packet has
  EXPECT_EQ(PktApiPktQueueCountGet(kListWaiting, &q_), 5u);
  EXPECT_EQ(PktApiPktQueueExtract(kListWaiting, &q_, 0x10002, 2), &pkts_[2]);  // from the middle
  EXPECT_EQ(PktApiPktQueueExtract(kListWaiting, &q_, 0x10004, 4), &pkts_[4]);  // the tail
  for (uint32_t i : {0u, 1u, 3u}) EXPECT_EQ(PktApiPktQueueGet(kListWaiting, &q_), &pkts_[i]);
  EXPECT_EQ(PktApiPktQueueGet(kListWaiting, &q_), nullptr);
  EXPECT_EQ(PktApiPktQueueCountGet(kListWaiting, &q_), 0u);
  EXPECT_EQ(PktApiPktQueueGet(kListCnt, &q_), nullptr);  // no such list
}

TEST_F(PktQueue, PutListAppendsAChain) {
  ASSERT_EQ(PktApiPktQueuePut(kListReady, &q_, &pkts_[0]), 0u);
  // Only the forward link is set by the test; the append has to work from pNext alone.
  pkts_[1].pNext = &pkts_[2];
  ASSERT_EQ(PktApiPktQueuePutList(kListReady, &q_, &pkts_[1]), 0u);
  EXPECT_EQ(PktApiPktQueueCountGet(kListReady, &q_), 3u);
  for (uint32_t i : {0u, 1u, 2u}) EXPECT_EQ(PktApiPktQueueGet(kListReady, &q_), &pkts_[i]);
}

TEST_F(PktQueue, TimersExpireInListOrder) {
  EXPECT_EQ(PktApiPktQueueTimeoutGet(kListWaiting, &q_), 0xFFFFFFFFu);
  PutAged(kListWaiting, 0, 1000000, 0);
  PutAged(kListWaiting, 1, 5000, 10000);  // expired
  PutAged(kListWaiting, 2, kNoTimeout, 10000);
  PutAged(kListWaiting, 3, 5000, 9000);  // expired
  tOCT_UINT32 left = PktApiPktQueueTimeoutGet(kListWaiting, &q_);
  // Packets 1 and 3 are overdue by 5000 and 4000 ms; the time left is 0, not a wrapped unsigned
  // number.
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(PktApiPktQueueTimeoutCheck(kListWaiting, &q_), &pkts_[1]);
  EXPECT_EQ(PktApiPktQueueTimeoutCheck(kListWaiting, &q_), &pkts_[3]);
  EXPECT_EQ(PktApiPktQueueTimeoutCheck(kListWaiting, &q_), nullptr);
  // Packets 0 and 2 remain. Packet 2 has no timeout, so packet 0 alone sets the wait, at most
  // 1000000 ms.
  left = PktApiPktQueueTimeoutGet(kListWaiting, &q_);
  EXPECT_GT(left, 0u);
  EXPECT_LE(left, 1000000u);
  EXPECT_EQ(PktApiPktQueueCountGet(kListWaiting, &q_), 2u);
}

}  // namespace
