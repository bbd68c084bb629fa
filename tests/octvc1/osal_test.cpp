// OS layer: the elapsed-time rule across the clock wrap, and the timed mutex.
#include <gtest/gtest.h>

#include <errno.h>

#include <atomic>
#include <thread>

#include "octosal.h"

namespace {

TEST(OsalElapsed, WrapTable) {
  struct Case {
    tOCT_UINT32 current, start, elapsed;
  } cases[] = {
      {100, 40, 60},
      {77, 77, 0},
      {5, 0xFFFFFFFFu - 15, 20},  // wrapped once
      {0, 0xFFFFFFFFu, 0},
      {0xFFFFFFFFu, 0, 0xFFFFFFFFu},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PktApiInstCalcElapsedTimeMs(c.current, c.start), c.elapsed) << c.current << " " << c.start;
}

TEST(OsalClock, NeverGoesBackAcrossASleep) {
  tOCT_UINT32 before = OctOsalGetTimeMs(nullptr);
  EXPECT_EQ(OctOsalSleepMs(nullptr, 0), 0);
  EXPECT_EQ(OctOsalSleepMs(nullptr, 2), 0);
  EXPECT_GE(PktApiInstCalcElapsedTimeMs(OctOsalGetTimeMs(nullptr), before), 2u);
}

class OsalMutex : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OctOsalMutexOpen(nullptr, &mutex_), 0); }
  void TearDown() override { EXPECT_EQ(OctOsalMutexClose(mutex_), 0); }
  tPOCT_VOID mutex_ = nullptr;
};

TEST_F(OsalMutex, SeizeTimesOutWhileAnotherThreadHoldsIt) {
  std::atomic<bool> held{false}, done{false};
  std::thread holder([&] {
    ASSERT_EQ(OctOsalMutexSeize(mutex_, cOCTOSAL_TIMEOUT_FOREVER), 0);
    held = true;
    while (!done) OctOsalSleepMs(nullptr, 1);
    EXPECT_EQ(OctOsalMutexRelease(mutex_), 0);
  });
  while (!held) OctOsalSleepMs(nullptr, 1);
  EXPECT_EQ(OctOsalMutexSeize(mutex_, 0), ETIMEDOUT);
  EXPECT_EQ(OctOsalMutexSeize(mutex_, 50), ETIMEDOUT);
  done = true;
  holder.join();
  EXPECT_EQ(OctOsalMutexSeize(mutex_, 50), 0);
  EXPECT_EQ(OctOsalMutexRelease(mutex_), 0);
}

// A free mutex is taken whatever the deadline, so another thread holds it
// first: a deadline that wrapped into the past would end the wait at once,
// a sound one lasts until the holder lets go.
TEST_F(OsalMutex, LongTimeoutDoesNotWrap) {
  std::atomic<bool> held{false}, release{false};
  std::thread holder([&] {
    ASSERT_EQ(OctOsalMutexSeize(mutex_, cOCTOSAL_TIMEOUT_FOREVER), 0);
    held = true;
    while (!release) OctOsalSleepMs(nullptr, 1);
    OctOsalSleepMs(nullptr, 20);  // the seize below is waiting by now
    EXPECT_EQ(OctOsalMutexRelease(mutex_), 0);
  });
  while (!held) OctOsalSleepMs(nullptr, 1);
  release = true;
  EXPECT_EQ(OctOsalMutexSeize(mutex_, 0xFFFFFFFEu), 0);
  holder.join();
  EXPECT_EQ(OctOsalMutexRelease(mutex_), 0);
}

TEST(OsalMutexHandle, NullIsRefused) {
  EXPECT_NE(OctOsalMutexSeize(nullptr, 0), 0);
  EXPECT_NE(OctOsalMutexRelease(nullptr), 0);
  EXPECT_NE(OctOsalMutexClose(nullptr), 0);
  EXPECT_NE(OctOsalMutexOpen(nullptr, nullptr), 0);
}

}  // namespace
