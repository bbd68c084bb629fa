// A system task's thread serves an idle server while nothing is queued for
// its task: what is posted runs within the serving, on that thread, and
// detaching the task ends the serving before it returns.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "mgkit/ssi.h"
#include "system/task_services.h"

namespace {

// Runs a task with an idle server on a system task's thread and watches it from the test's thread.
// The fixture attaches countingActv to one system task; post() sends it messages, and
// WaitingServer polls the posted descriptor and calls runPosted to have them run. Both sides meet
// only in atomics, and the order in which these are written is what lets a test wait on one and
// then read the others.
constexpr Ent kEnt = 0x51;
constexpr auto kPatience = std::chrono::seconds(10);

std::atomic<int> activations{0};
std::atomic<int> idleInActivation{0};  // activations that found the task idle
std::atomic<std::thread::id> activationThread;

S16 countingActv(Pst*, Buffer* mBuf) {
  SPutMsg(mBuf);
  activationThread = std::this_thread::get_id();
  if (mgkit::idleOn(kEnt, 0)) ++idleInActivation;
  // Counted last: a test that sees 20 activations also sees the thread and idle results those
  // activations stored.
  ++activations;
  return ROK;
}

// Waits on `posted` as a server of sockets would, runs what was posted,
// and says what it saw.
class WaitingServer : public mgkit::IdleServer {
 public:
  void serve(int posted, const std::function<bool()>& runPosted) override {
    thread = std::this_thread::get_id();
    idleOn = mgkit::idleOn(kEnt, 0);
    ++entered;
    // Set after thread, idleOn and entered, so a test that has waited for inside can read those
    // three at once.
    inside = true;
    // The loop goes on until runPosted returns false, which is how detaching the task or taking
    // the server away gets serve to return.
    do {
      pollfd p{posted, POLLIN, 0};
      // There is no time limit, and a poll that returns without a ready descriptor, as when a
      // signal interrupts it, is simply repeated.
      while (::poll(&p, 1, -1) != 1) {
      }
    } while (runPosted());
    inside = false;
  }
  std::atomic<int> entered{0};
  std::atomic<bool> inside{false};
  std::atomic<bool> idleOn{false};
  std::atomic<std::thread::id> thread;
};

template <typename Pred>
bool eventually(Pred pred) {
  const auto end = std::chrono::steady_clock::now() + kPatience;
  // The condition is tested before the clock, so it gets at least one try.
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class IdleServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These counters are file-wide and would carry over from the test before; the server's own
    // counters start afresh with each fixture.
    activations = 0;
    idleInActivation = 0;
    ASSERT_EQ(SInit(), ROK);
    ASSERT_EQ(SRegTTsk(kEnt, 0, TTNORM, PRIOR0, nullptr, countingActv), ROK);
    ASSERT_EQ(SCreateSTsk(0, &task), ROK);
    ASSERT_EQ(SAttachTTsk(kEnt, 0, task), ROK);
  }
  // Runs before the fixture's members are destroyed, so the services shut down while the server
  // still exists.
  void TearDown() override { ASSERT_EQ(SDeInit(), ROK); }

  static S16 post() {
    Buffer* m = nullptr;
    if (SGetMsg(0, 0, &m) != ROK) return RFAILED;
    Pst pst{};
    pst.dstEnt = kEnt;
    return SPstTsk(&pst, m);
  }

  SSTskId task = 0;
  WaitingServer server;
};

TEST_F(IdleServerTest, WhatIsPostedRunsWithinTheServerOnItsThread) {
  ASSERT_EQ(mgkit::serveWhileIdle(kEnt, 0, &server), ROK);
  ASSERT_TRUE(eventually([&] { return server.inside.load(); }));
  EXPECT_TRUE(server.idleOn) << "within the server, on the task's thread, nothing queued";
  EXPECT_FALSE(mgkit::idleOn(kEnt, 0)) << "not from another thread";
  EXPECT_NE(server.thread.load(), std::this_thread::get_id());
  for (int i = 0; i < 20; ++i) ASSERT_EQ(post(), ROK);
  ASSERT_TRUE(eventually([] { return activations.load() == 20; }));
  EXPECT_EQ(activationThread.load(), server.thread.load());
  EXPECT_EQ(idleInActivation, 0) << "not idle while an activation runs";
  EXPECT_TRUE(server.inside);
  EXPECT_EQ(server.entered, 1) << "never left";
}

TEST_F(IdleServerTest, DetachEndsTheServingBeforeItReturns) {
  ASSERT_EQ(mgkit::serveWhileIdle(kEnt, 0, &server), ROK);
  ASSERT_TRUE(eventually([&] { return server.inside.load(); }));
  ASSERT_EQ(SDetachTTsk(kEnt, 0), ROK);
  EXPECT_FALSE(server.inside) << "left before detach returned";
  const int entered = server.entered;
  // Leaves time for a wrong second entry to show; the count alone, read right after detaching,
  // could miss it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.entered, entered) << "and not entered again";
  EXPECT_EQ(mgkit::serveWhileIdle(kEnt, 0, &server), RFAILED) << "not attached";
}

TEST_F(IdleServerTest, NoServerNoServing) {
  ASSERT_EQ(mgkit::serveWhileIdle(kEnt, 0, &server), ROK);
  ASSERT_TRUE(eventually([&] { return server.inside.load(); }));
  ASSERT_EQ(mgkit::serveWhileIdle(kEnt, 0, nullptr), ROK);
  ASSERT_TRUE(eventually([&] { return !server.inside.load(); }));
  // With the server gone the task must still run its messages, now outside any serving, so entered
  // stays at 1.
  ASSERT_EQ(post(), ROK);
  ASSERT_TRUE(eventually([] { return activations.load() == 1; }));
  EXPECT_EQ(server.entered, 1);
}

}  // namespace
