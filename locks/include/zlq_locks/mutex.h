// A mutex and its holders that the thread-safety analysis knows
// (thread_annotations.h): the standard library's carry no notes.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "zlq_locks/thread_annotations.h"

namespace zlq {

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mu_.lock(); }
  void unlock() RELEASE() { mu_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return mu_.try_lock(); }

  // Where the analysis cannot see the caller take it (a function reached
  // through a pointer), the caller holds it from here on. A build without
  // NDEBUG checks that at run time, as the next does.
  void AssertHeld(const char* file = __builtin_FILE(), int line = __builtin_LINE()) ASSERT_CAPABILITY(this) {
    check(true, file, line);
  }
  // The caller does not hold it: what it calls next takes it.
  void AssertNotHeld(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    check(false, file, line);
  }

  // For a condition variable's wait (through UniqueLock::native()).
  std::mutex& native() { return mu_; }

 private:
  void check([[maybe_unused]] bool held, [[maybe_unused]] const char* file, [[maybe_unused]] int line) {
#ifndef NDEBUG
    // glibc keeps the holder's thread id in the mutex, however it was taken.
    if ((mu_.native_handle()->__data.__owner == gettid()) == held) return;
    std::fprintf(stderr, "%s:%d: this thread %s the lock\n", file, line, held ? "does not hold" : "holds");
    std::abort();
#endif
  }

  std::mutex mu_;
};

// Holds mu for its scope.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mu) ACQUIRE(mu) : mu_(mu) { mu_.lock(); }
  ~MutexLock() RELEASE() { mu_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mu_;
};

// Holds mu for its scope, and may let it go and take it again meanwhile;
// a condition variable waits on native().
class SCOPED_CAPABILITY UniqueLock {
 public:
  explicit UniqueLock(Mutex& mu) ACQUIRE(mu) : lock_(mu.native()) {}
  ~UniqueLock() RELEASE() {}
  UniqueLock(const UniqueLock&) = delete;
  UniqueLock& operator=(const UniqueLock&) = delete;
  void lock() ACQUIRE() { lock_.lock(); }
  void unlock() RELEASE() { lock_.unlock(); }
  std::unique_lock<std::mutex>& native() { return lock_; }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace zlq
