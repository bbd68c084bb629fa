// The sockets' hand-over on its own, with eventfds for sockets: a borrower
// serves and ticks in place of the transport's thread, runs what is posted
// to it without giving the sockets back, and gives them back for as long
// as a Lend lasts past kLendAfter; a Lend within a tick makes it tick again.
#include "convergence/transport/hand_over.h"

#include <gtest/gtest.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using mgkit::tpt::HandOver;
using mgkit::tpt::kLendAfter;
using Thread = std::thread::id;

constexpr std::chrono::milliseconds kPatience{10000};
constexpr U64 kSocket = 7;

int newEventFd() { return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

bool eventually(const std::atomic<bool>& done) {
  for (int waited = 0; waited < 10000 && !done; ++waited) ::usleep(1000);
  return done;
}

void signal(int fd) {
  const U64 one = 1;
  ASSERT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
}

// What happened on which thread, for the test to wait on.
class Log {
 public:
  void add(std::vector<Thread>* where) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      where->push_back(std::this_thread::get_id());
    }
    cv_.notify_all();
  }
  template <typename Pred>
  bool waitFor(Pred pred, std::chrono::milliseconds patience = kPatience) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, patience, pred);
  }
  std::vector<Thread> dispatched, ticked;
  std::mutex mu_;

 private:
  std::condition_variable cv_;
};

// One socket: an eventfd, drained when dispatched; while `inDispatch` is
// set, the dispatch runs it (a hand-up, say).
class Socket : public HandOver::Served {
 public:
  explicit Socket(Log& log) : log_(log) {}
  void dispatch(U64 data, U32) override {
    ASSERT_EQ(data, kSocket);
    U64 count = 0;
    ASSERT_EQ(::read(fd, &count, sizeof count), static_cast<ssize_t>(sizeof count));
    log_.add(&log_.dispatched);
    if (inDispatch) std::exchange(inDispatch, nullptr)();
  }
  const int fd = newEventFd();
  std::function<void()> inDispatch;  // set and run by the serving thread only

 private:
  Log& log_;
};

// Ticks every `every` ms; once `inTick` is set (before a wake), a tick runs
// it and still says `every`, as a ticker does that computed its wish before.
class Ticks : public mgkit::tpt::Ticker {
 public:
  explicit Ticks(Log& log) : log_(log) {}
  int tick() override {
    log_.add(&log_.ticked);
    std::function<void()> once;
    {
      std::lock_guard<std::mutex> lock(mu);
      once = std::exchange(inTick, nullptr);
    }
    if (once) once();
    return every;
  }
  std::atomic<int> every{1000};
  std::mutex mu;
  std::function<void()> inTick;

 private:
  Log& log_;
};

class HandOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kSocket;
    ASSERT_EQ(::epoll_ctl(sockets, EPOLL_CTL_ADD, socket.fd, &ev), 0);
  }
  void TearDown() override {
    if (borrower.joinable()) {
      leave = true;
      signal(posted);
      borrower.join();
    }
    over.setTicker(nullptr);
    over.stop();
    ::close(posted);
    ::close(socket.fd);
    ::close(sockets);
  }

  // The test's thread of a layer borrows the sockets; what is posted to it
  // is a call it runs within the serving.
  void borrow() {
    borrower = std::thread([this] {
      borrowerId = std::this_thread::get_id();
      over.serve(posted, [this] {
        U64 count = 0;
        ssize_t n = ::read(posted, &count, sizeof count);
        (void)n;
        std::function<void()> work = std::exchange(postedWork, nullptr);
        if (work) work();
        return !leave;
      });
    });
    ASSERT_TRUE(log.waitFor([&] { return !log.ticked.empty() && log.ticked.back() == borrowerId; }))
        << "the borrower ticks once it serves";
  }
  // Makes the socket readable and waits until it is dispatched: on which thread.
  Thread served() {
    std::size_t before = 0;
    {
      std::lock_guard<std::mutex> lock(log.mu_);
      before = log.dispatched.size();
    }
    signal(socket.fd);
    EXPECT_TRUE(log.waitFor([&] { return log.dispatched.size() > before; }));
    std::lock_guard<std::mutex> lock(log.mu_);
    return log.dispatched.back();
  }
  std::size_t ticksOn(Thread thread) {
    std::lock_guard<std::mutex> lock(log.mu_);
    return static_cast<std::size_t>(std::count(log.ticked.begin(), log.ticked.end(), thread));
  }

  Log log;
  Socket socket{log};
  Ticks ticks{log};
  const int sockets = ::epoll_create1(EPOLL_CLOEXEC);
  const int posted = newEventFd();
  HandOver over{sockets, socket};
  std::thread borrower;
  std::atomic<Thread> borrowerId;
  std::atomic<bool> leave{false};
  std::function<void()> postedWork;  // set before the post, run by the borrower
};

TEST_F(HandOverTest, TheBorrowerServesAndTicksAndTheTransportsThreadSleeps) {
  ticks.every = 5;
  over.setTicker(&ticks);
  ASSERT_TRUE(log.waitFor([&] { return !log.ticked.empty(); }));
  const Thread own = log.ticked.front();
  EXPECT_EQ(served(), own) << "no borrower: the transport's thread";

  borrow();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(served(), borrowerId.load());
  const std::size_t ownTicks = ticksOn(own);
  const Thread by = borrowerId;
  const std::size_t borrowerTicks = ticksOn(by);
  EXPECT_TRUE(log.waitFor([&] {
    return static_cast<std::size_t>(std::count(log.ticked.begin(), log.ticked.end(), by)) >= borrowerTicks + 5;
  }));
  EXPECT_LE(ticksOn(own), ownTicks + 1) << "one may have been under way";
}

TEST_F(HandOverTest, PostedWorkRunsWithinTheServingAndTheSocketsStayBorrowed) {
  over.setTicker(&ticks);
  borrow();
  for (int i = 0; i < 10; ++i) {
    std::atomic<bool> ran{false};
    std::atomic<Thread> ranOn;
    std::size_t before = 0;
    {
      std::lock_guard<std::mutex> lock(log.mu_);
      before = log.dispatched.size();
    }
    postedWork = [&] {
      ranOn = std::this_thread::get_id();
      signal(socket.fd);  // while it runs, shorter than kLendAfter: it waits for the borrower
      std::this_thread::sleep_for(kLendAfter / 5);
      ran = true;
    };
    signal(posted);
    ASSERT_TRUE(eventually(ran));
    EXPECT_EQ(ranOn.load(), borrowerId.load());
    ASSERT_TRUE(log.waitFor([&] { return log.dispatched.size() > before; }));
    std::lock_guard<std::mutex> lock(log.mu_);
    EXPECT_EQ(log.dispatched.back(), borrowerId.load());
  }
  leave = true;
  signal(posted);
  borrower.join();
  EXPECT_NE(served(), borrowerId.load()) << "once it leaves, the transport's thread serves";
}

TEST_F(HandOverTest, ALongLendGivesTheSocketsBackUntilItEnds) {
  over.setTicker(&ticks);
  borrow();
  std::mutex held;
  std::unique_lock<std::mutex> holding(held);
  std::atomic<bool> ended{false};
  socket.inDispatch = [&] {
    {
      HandOver::Lend lend(over);
      std::lock_guard<std::mutex> waits(held);  // a user busy until the test lets go
    }
    ended = true;
  };
  EXPECT_EQ(served(), borrowerId.load());
  std::this_thread::sleep_for(2 * kLendAfter);
  const Thread meanwhile = served();
  EXPECT_NE(meanwhile, borrowerId.load()) << "the transport's thread took them back";
  holding.unlock();
  ASSERT_TRUE(eventually(ended));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(served(), borrowerId.load()) << "given back";
}

// A user handed something in a tick (a request timed out) may send a new
// request, whose timer comes before the tick's wish: the borrower ticks
// again before it waits.
TEST_F(HandOverTest, ALendWithinATickMakesTheBorrowerTickAgain) {
  ticks.every = 60000;  // a wish far beyond the test's patience
  over.setTicker(&ticks);
  borrow();
  const std::size_t before = ticksOn(borrowerId);
  {
    std::lock_guard<std::mutex> lock(ticks.mu);
    ticks.inTick = [&] {
      HandOver::Lend lend(over);
      over.wake();  // the new timer, from within the Lend
    };
  }
  over.wake();  // as another thread's send would
  // Not a minute later, when the first tick's wish would have it.
  EXPECT_TRUE(log.waitFor([&] {
    return static_cast<std::size_t>(std::count(log.ticked.begin(), log.ticked.end(), borrowerId.load())) >=
           before + 2;
  }));
  EXPECT_LT(ticksOn(borrowerId) - before, 5u) << "and then waits";
}

}  // namespace
