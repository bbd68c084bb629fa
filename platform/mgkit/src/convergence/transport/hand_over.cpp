// The transport's sockets handed between its own thread and a borrower.
#include "convergence/transport/hand_over.h"

#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "convergence/transport/socket_ops.h"

namespace mgkit::tpt {

namespace {

// Longest sleep while a ticker is set: a guard, ticks say when they are due.
constexpr int kMaxWaitMs = 1000;
// Lends closer together than this are a load: the lend timer fires at most
// every kLendAfter then, which is cheaper than arming it for each.
constexpr std::chrono::milliseconds kLoadGap{1};
constexpr int kEventsPerWait = 32;

enum class Own : U64 {
  Wake = HandOver::kOwnData | 1,     // in the sockets' set
  Posted = HandOver::kOwnData | 2,   // in the sockets' set, while borrowed
  Sockets = HandOver::kOwnData | 3,  // the rest in the transport's thread's set
  Control = HandOver::kOwnData | 4,
  LendDue = HandOver::kOwnData | 5,
};

thread_local HandOver::Here here;

void watchOn(int epoll, int fd, Own what, U32 events) { watch(epoll, fd, static_cast<U64>(what), events); }

void signal(int eventFd) {
  const U64 one = 1;
  ssize_t n = ::write(eventFd, &one, sizeof one);
  (void)n;  // a full counter is readable as well
}

void drain(int fd) {
  U64 count = 0;
  ssize_t n = ::read(fd, &count, sizeof count);
  (void)n;
}

}  // namespace

HandOver::HandOver(int sockets, Served& served) : served_(served), sockets_(sockets) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  control_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  lendTimer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  watchOn(epoll_, sockets_, Own::Sockets, EPOLLIN);
  watchOn(epoll_, control_, Own::Control, EPOLLIN);
  watchOn(epoll_, lendTimer_, Own::LendDue, EPOLLIN);
  watchOn(sockets_, wakeFd_, Own::Wake, EPOLLIN);
}

HandOver::~HandOver() {
  stop();
  ::close(lendTimer_);
  ::close(wakeFd_);
  ::close(control_);
  ::close(epoll_);
}

void HandOver::start() {
  MutexLock lock(claimMu_);
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { run(); });
  own_ = thread_.get_id();
}

void HandOver::stop() {
  std::thread thread;
  {
    MutexLock lock(claimMu_);
    thread.swap(thread_);
  }
  if (!thread.joinable()) return;
  stopping_ = true;
  signal(control_);
  thread.join();
  stopping_ = false;
  MutexLock lock(claimMu_);
  own_ = std::thread::id();
}

void HandOver::setTicker(Ticker* ticker) {
  ticker_ = ticker;
  if (ticker != nullptr) start();
  wake();
}

void HandOver::wake() {
  {
    MutexLock lock(claimMu_);
    const auto me = std::this_thread::get_id();
    switch (state_) {
      case State::Own:
      case State::TakenBack:
        if (me == own_) return;
        break;
      case State::Borrowed:
        if (me == borrower_) return;
        break;
      case State::Lent:
        return;  // whoever serves next ticks first
    }
  }
  signal(wakeFd_);
}

int HandOver::tick() {
  Ticker* ticker = ticker_.load();
  const int ms = ticker != nullptr ? ticker->tick() : -1;
  return ms < 0 ? -1 : std::min(ms, kMaxWaitMs);
}

bool HandOver::servesOwn() {
  MutexLock lock(claimMu_);
  return state_ == State::Own || state_ == State::TakenBack;
}

void HandOver::run() {
  std::array<epoll_event, kEventsPerWait> events{};
  while (!stopping_) {
    int timeout = -1;
    if (servesOwn()) {
      MutexLock serving(serveMu_);
      timeout = tick();
    }
    const int n = ::epoll_wait(epoll_, events.data(), kEventsPerWait, timeout);
    for (int i = 0; i < n && !stopping_; ++i) {
      switch (static_cast<Own>(events[i].data.u64)) {
        case Own::Sockets:
          serveReady();
          break;
        case Own::Control:
          drain(control_);
          break;
        case Own::LendDue:
          lendDue();
          break;
        default:
          break;
      }
    }
  }
}

// Under serveMu_, the state is checked again: a borrower may have taken the
// sockets since they were found ready. Found TakenBack, the borrower cannot
// go back to waiting until this is done, so it sees what this hears for it.
void HandOver::serveReady() {
  MutexLock serving(serveMu_);
  if (!servesOwn()) return;
  std::array<epoll_event, kEventsPerWait> events{};
  const int n = ::epoll_wait(sockets_, events.data(), kEventsPerWait, 0);
  handle(events.data(), n);
}

void HandOver::handle(const epoll_event* events, int n) {
  for (int i = 0; i < n; ++i) {
    const U64 data = events[i].data.u64;
    if (data == static_cast<U64>(Own::Wake))
      drain(wakeFd_);  // the tick that follows was the point
    else if (data == static_cast<U64>(Own::Posted))
      posted_ = true;  // heard once: the borrower runs it and arms it again
    else if (!stopping_)
      served_.dispatch(data, events[i].events);
  }
}

void HandOver::claim(int posted) {
  {
    MutexLock lock(claimMu_);
    state_ = State::Borrowed;
    borrower_ = std::this_thread::get_id();
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, sockets_, nullptr);
  }
  posted_ = false;
  watchOn(sockets_, posted, Own::Posted, EPOLLIN | EPOLLONESHOT);
}

void HandOver::release(int posted) {
  ::epoll_ctl(sockets_, EPOLL_CTL_DEL, posted, nullptr);
  {
    MutexLock lock(claimMu_);
    state_ = State::Own;
    borrower_ = std::thread::id();
    watchOn(epoll_, sockets_, Own::Sockets, EPOLLIN);
  }
  signal(control_);  // to tick
}

void HandOver::serve(int posted, const std::function<bool()>& runPosted) {
  claim(posted);
  const Here outer = here;
  std::array<epoll_event, kEventsPerWait> events{};
  bool serving = true;
  while (serving) {
    UniqueLock hold(serveMu_);
    here = Here{this, &hold.native(), nullptr};
    if (posted_.exchange(false)) {
      {
        Lend lend(*this);
        serving = runPosted();
      }
      if (serving) watchOn(sockets_, posted, Own::Posted, EPOLLIN | EPOLLONESHOT);
      continue;
    }
    // What a user did in a Lend within the tick (a new request) may want a
    // tick sooner than the tick said.
    int timeout = 0;
    do {
      lentInTick_ = false;
      timeout = tick();
    } while (lentInTick_);
    hold.unlock();  // not while waiting
    const int n = ::epoll_wait(sockets_, events.data(), kEventsPerWait, timeout);
    if (n < 0 && errno != EINTR) break;
    hold.lock();
    handle(events.data(), n);
  }
  here = outer;
  release(posted);
}

bool HandOver::mayLend() const { return here.over == this; }

// The lend timer is armed at most once at a time: a Lend that starts while
// it runs is looked at when it fires, so that short Lends one after another
// cost no system call. Between Lends far apart, the Lend that armed it
// disarms it, or it would wake the transport's thread for nothing.
void HandOver::lendStart() {
  MutexLock lock(claimMu_);
  state_ = State::Lent;
  lendSince_ = std::chrono::steady_clock::now();
  timerForThisLend_ = !lendTimerArmed_;
  if (!lendTimerArmed_) armLendTimer(kLendAfter);
}

void HandOver::lendEnd() {
  MutexLock lock(claimMu_);
  if (state_ == State::TakenBack) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, sockets_, nullptr);
  state_ = State::Borrowed;
  const auto now = std::chrono::steady_clock::now();
  if (timerForThisLend_ && lendTimerArmed_ && lendSince_ - lastLendEnd_ > kLoadGap)
    armLendTimer(std::chrono::steady_clock::duration::zero());
  lastLendEnd_ = now;
}

void HandOver::lendDue() {
  drain(lendTimer_);
  MutexLock lock(claimMu_);
  lendTimerArmed_ = false;
  if (state_ != State::Lent) return;
  const auto due = lendSince_ + kLendAfter;
  const auto now = std::chrono::steady_clock::now();
  if (now < due) return armLendTimer(due - now);
  state_ = State::TakenBack;
  watchOn(epoll_, sockets_, Own::Sockets, EPOLLIN);
}

void HandOver::armLendTimer(std::chrono::steady_clock::duration in) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(in).count();
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
  spec.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
  const bool arming = ns > 0;
  lendTimerArmed_ = ::timerfd_settime(lendTimer_, 0, &spec, nullptr) == 0 && arming;
}

HandOver::Lend::Lend(HandOver& over) {
  if (here.over != &over) return;
  lent_ = &over;
  held_ = here;
  here = Here{};  // a Lend within it changes nothing
  if (held_.reading != nullptr) held_.reading->unlock();
  held_.serving->unlock();  // the transport's thread may serve and tick meanwhile
  over.lendStart();
}

HandOver::Lend::~Lend() {
  if (lent_ == nullptr) return;
  lent_->lendEnd();
  held_.serving->lock();  // after what the transport's thread is at: it goes up first
  if (held_.reading != nullptr) held_.reading->lock();
  here = held_;
  lent_->lentInTick_ = true;
}

HandOver::Reading::Reading(std::unique_lock<std::mutex>& reading) : before_(here), lock_(&reading) {
  here.over = nullptr;
}

HandOver::Reading::~Reading() { here = before_; }

HandOver::Reading::Lendable::Lendable(Reading& reading) {
  here = reading.before_;
  here.reading = reading.lock_;
}

HandOver::Reading::Lendable::~Lendable() { here = Here{}; }

}  // namespace mgkit::tpt
