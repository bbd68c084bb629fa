// OS layer on POSIX: sleeps, the monotonic millisecond clock, timed mutexes.
#include "octosal.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <cstdint>
#include <memory>
#include <new>

#if defined(__SANITIZE_THREAD__)
#define ZLQ_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZLQ_TSAN 1
#endif
#endif
#ifndef ZLQ_TSAN
#define ZLQ_TSAN 0
#endif
#if ZLQ_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// Gives the library waits and times that changes to the wall clock cannot disturb. MonotonicNs is
// the common time base: OctOsalGetTimeMs cuts it down to milliseconds, and OctOsalMutexSeize adds
// a timeout to it to form the absolute deadline that TimedLock hands to pthreads. A mutex handle
// is a heap-allocated pthread_mutex_t, which the caller holds from OctOsalMutexOpen until
// OctOsalMutexClose.
constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kNsPerSec = 1000000000;

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * kNsPerSec + ts.tv_nsec;
}

pthread_mutex_t* AsMutex(tPOCT_VOID handle) { return static_cast<pthread_mutex_t*>(handle); }

// ThreadSanitizer does not intercept pthread_mutex_clocklock: without being
// told, it misses what the mutex orders and reports its release as an
// unlock of a free mutex.
int TimedLock(pthread_mutex_t* mutex, const timespec& deadline) {
#if ZLQ_TSAN
  __tsan_mutex_pre_lock(mutex, __tsan_mutex_try_lock);
  const int rc = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
  // A timeout must be reported as a failed try-lock, or the sanitizer would believe this thread
  // holds the mutex.
  __tsan_mutex_post_lock(
      mutex, rc == 0 ? __tsan_mutex_try_lock : __tsan_mutex_try_lock | __tsan_mutex_try_lock_failed, 0);
  return rc;
#else
  return pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
#endif
}

}  // namespace

extern "C" {

tOCT_INT32 OctOsalSleepMs(tPOCT_VOID, tOCT_UINT32 f_ulSleepMs) {
  if (f_ulSleepMs == 0) {
    sched_yield();
    return 0;
  }
  // 64-bit arithmetic: long sleeps must not wrap into short ones.
  timespec ts{static_cast<time_t>(f_ulSleepMs / 1000), static_cast<long>(f_ulSleepMs % 1000) * kNsPerMs};
  // A signal ends nanosleep early and leaves the unslept remainder in ts, so the loop goes on with
  // what is left instead of starting the full time again.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
  return 0;
}

// The cast keeps the low 32 bits, so the count starts again at 0 after about 49.7 days and a later
// time can be the smaller number.
tOCT_UINT32 OctOsalGetTimeMs(tPOCT_VOID) { return static_cast<tOCT_UINT32>(MonotonicNs() / kNsPerMs); }

tOCT_INT32 OctOsalMutexOpen(tPOCT_VOID, tPOCT_VOID* f_phMutex) {
  if (f_phMutex == nullptr) return EINVAL;
  auto mutex = std::unique_ptr<pthread_mutex_t>(new (std::nothrow) pthread_mutex_t);
  if (!mutex) return -1;
  int rc = pthread_mutex_init(mutex.get(), nullptr);
  if (rc != 0) return rc;
  *f_phMutex = mutex.release();
  return 0;
}

tOCT_INT32 OctOsalMutexClose(tPOCT_VOID f_hMutex) {
  if (f_hMutex == nullptr) return EINVAL;
  std::unique_ptr<pthread_mutex_t> mutex(AsMutex(f_hMutex));
  // The result is worked out before the unique_ptr goes out of scope, so the memory is freed only
  // after the destroy call has run.
  return pthread_mutex_destroy(mutex.get());
}

tOCT_INT32 OctOsalMutexSeize(tPOCT_VOID f_hMutex, tOCT_UINT32 f_ulTimeoutMs) {
  if (f_hMutex == nullptr) return EINVAL;
  if (f_ulTimeoutMs == cOCTOSAL_TIMEOUT_FOREVER) return pthread_mutex_lock(AsMutex(f_hMutex));
  // Widened before multiplying: 5000 ms is already 5,000,000,000 ns, too much for 32 bits. A
  // timeout of 0 gives a deadline that has passed, which takes a free mutex but does not wait for
  // a held one.
  int64_t deadline = MonotonicNs() + static_cast<int64_t>(f_ulTimeoutMs) * kNsPerMs;
  timespec ts{static_cast<time_t>(deadline / kNsPerSec), static_cast<long>(deadline % kNsPerSec)};
  return TimedLock(AsMutex(f_hMutex), ts);
}

tOCT_INT32 OctOsalMutexRelease(tPOCT_VOID f_hMutex) {
  if (f_hMutex == nullptr) return EINVAL;
  return pthread_mutex_unlock(AsMutex(f_hMutex));
}

tOCT_UINT32 PktApiInstCalcElapsedTimeMs(tOCT_UINT32 f_ulCurrentTimeMs, tOCT_UINT32 f_ulStartTimeMs) {
  if (f_ulCurrentTimeMs >= f_ulStartTimeMs) return f_ulCurrentTimeMs - f_ulStartTimeMs;
  return (0xFFFFFFFFu - f_ulStartTimeMs) + f_ulCurrentTimeMs;
}

}  // extern "C"
