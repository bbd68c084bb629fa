// Who serves the transport's sockets and runs its ticker: the transport's
// own thread, or a thread that borrows them while it has nothing else to
// do (the H.248 layer's task thread), so that what peers send is read,
// handled and answered on that thread, with no other thread woken.
//
//                serve()                   a Lend starts
//   +-----+ ---------------> +----------+ ---------------> +------+
//   | Own |                  | Borrowed |                  | Lent |
//   +-----+ <--------------- +----------+ <--------------- +------+
//             serve() ends      ^           the Lend ends     |
//                               |                             | it lasts kLendAfter
//                               |        the Lend ends        v
//                               +------------------------ +-----------+
//                                                         | TakenBack |
//                                                         +-----------+
//
// Own: the transport's thread serves the sockets and ticks.
// Borrowed: the borrowing thread serves them and ticks; the transport's
//   thread sleeps until the lend timer fires or it is stopped.
// Lent: the borrowing thread does something that may take long (hands a
//   message up to a user, runs what was posted to it); nobody serves. A
//   timer armed when it starts brings the transport's thread in if it lasts.
// TakenBack: the Lend lasted kLendAfter; the transport's thread serves and
//   ticks until it ends.
// Whoever takes the sockets over ticks before it waits: a timer that comes
// due sooner wakes the thread that serves, unless that is the caller.
#pragma once

#include <sys/epoll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "mgkit/gen.h"
#include "system/mutex.h"

namespace mgkit::tpt {

// A thread serving the sockets that is busy elsewhere this long gives them
// back to the transport's thread (a slow application, say).
inline constexpr std::chrono::milliseconds kLendAfter{10};

// Runs on the thread that serves the sockets, between events: returns the
// milliseconds until it wants to run again, or -1 when nothing it knows of
// is due.
class Ticker {
 public:
  virtual ~Ticker() = default;
  virtual int tick() = 0;
};

class HandOver {
 public:
  // What the sockets' events are for: called on the thread that serves
  // them, one event at a time.
  class Served {
   public:
    virtual ~Served() = default;
    virtual void dispatch(U64 data, U32 events) = 0;
  };
  // The values with this bit set in epoll data are the hand-over's own;
  // the rest go to Served.
  static constexpr U64 kOwnData = 1ull << 63;

  // sockets: the epoll set of the servers and connections.
  HandOver(int sockets, Served& served);
  ~HandOver();
  HandOver(const HandOver&) = delete;
  HandOver& operator=(const HandOver&) = delete;

  // Starts the transport's thread unless it runs; stop() ends it.
  void start() EXCLUDES(claimMu_);
  void stop() EXCLUDES(claimMu_);
  void setTicker(Ticker* ticker);
  // The ticker wants to run sooner than it last said.
  void wake() EXCLUDES(claimMu_);

  // Serves the sockets on the calling thread until runPosted returns false;
  // whenever the eventfd `posted` is readable, runs it in a Lend. One
  // thread at a time.
  void serve(int posted, const std::function<bool()>& runPosted);

  // Whether a Lend on this thread would lend: it serves the sockets and is
  // not handing up a frame that others of its connection follow.
  bool mayLend() const;

  // What the calling thread holds of a hand-over (thread-local). Its locks
  // go by raw pointer to the std::unique_lock beneath them, which the
  // thread-safety analysis cannot follow: a Lend lets serveMu_ (and a
  // connection's reading lock) go and takes it again while serve() (and
  // the reader) still count it held, unseen by the analysis.
  struct Here {
    HandOver* over = nullptr;                         // serves its sockets and may lend them
    std::unique_lock<std::mutex>* serving = nullptr;  // its hold of serveMu_
    std::unique_lock<std::mutex>* reading = nullptr;  // a connection's, which a Lend lets go
  };

  class Lend {
   public:
    explicit Lend(HandOver& over);
    ~Lend();
    Lend(const Lend&) = delete;
    Lend& operator=(const Lend&) = delete;

   private:
    HandOver* lent_ = nullptr;
    Here held_;
  };

  // Held while a thread reads a connection with its reading lock held:
  // nothing it does lends (the transport's thread would wait on the
  // connection), except the hand-up of the last frame it has read, in a
  // Lendable scope: a Lend then lets the connection go meanwhile, so that
  // the transport's thread can read it. (An earlier frame may not: those
  // read with it would be overtaken.)
  class Reading {
   public:
    explicit Reading(std::unique_lock<std::mutex>& reading);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    class Lendable {
     public:
      explicit Lendable(Reading& reading);
      ~Lendable();
      Lendable(const Lendable&) = delete;
      Lendable& operator=(const Lendable&) = delete;
    };

   private:
    Here before_;
    std::unique_lock<std::mutex>* lock_;
  };

 private:
  enum class State { Own, Borrowed, Lent, TakenBack };

  void run();
  // The ticker's wish, clamped; -1 without one.
  int tick() REQUIRES(serveMu_);
  // Handles events of the sockets' set.
  void handle(const epoll_event* events, int n) REQUIRES(serveMu_);
  void serveReady() EXCLUDES(serveMu_);  // the transport's thread, when the sockets' set is readable
  void claim(int posted) EXCLUDES(claimMu_);
  void release(int posted) EXCLUDES(claimMu_);
  bool servesOwn() EXCLUDES(claimMu_);  // the transport's thread serves: Own or TakenBack
  void lendStart() EXCLUDES(claimMu_);
  void lendEnd() EXCLUDES(claimMu_);
  void lendDue() EXCLUDES(claimMu_);
  void armLendTimer(std::chrono::steady_clock::duration in) REQUIRES(claimMu_);  // zero disarms

  Served& served_;
  // Constant after construction.
  const int sockets_;
  int epoll_ = -1;      // the transport's thread's: sockets_ while it serves them, control_, lendTimer_
  int control_ = -1;    // eventfd: the transport's thread looks again (it serves, or it stops)
  int wakeFd_ = -1;     // eventfd in sockets_: whoever serves ticks again
  int lendTimer_ = -1;  // timerfd

  // One thread at a time handles events and ticks, so that what they hand
  // up is handed up in the order it happened; a Lend lets go (through
  // Here's raw pointer: see there).
  Mutex serveMu_;

  Mutex claimMu_;
  State state_ GUARDED_BY(claimMu_) = State::Own;
  std::thread::id borrower_ GUARDED_BY(claimMu_);
  std::thread thread_ GUARDED_BY(claimMu_);
  std::thread::id own_ GUARDED_BY(claimMu_);  // thread_'s id
  std::chrono::steady_clock::time_point lendSince_ GUARDED_BY(claimMu_);
  std::chrono::steady_clock::time_point lastLendEnd_ GUARDED_BY(claimMu_);
  bool lendTimerArmed_ GUARDED_BY(claimMu_) = false;
  bool timerForThisLend_ GUARDED_BY(claimMu_) = false;  // armed when the Lend started

  std::atomic<bool> stopping_{false};
  std::atomic<Ticker*> ticker_{nullptr};
  std::atomic<bool> posted_{false};  // the borrower's posted eventfd was heard
  bool lentInTick_ = false;          // the borrower's: a Lend ended since its tick began
};

}  // namespace mgkit::tpt
