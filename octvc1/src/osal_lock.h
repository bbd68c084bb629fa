// RAII ownership of an OS-layer mutex.
#pragma once

#include <cstdint>
#include <utility>

#include "octosal.h"

namespace octvc1 {

// Seizes a mutex on construction and gives it back once, at Release() or destruction, whichever
// comes first. A null handle or a failed or timed-out seize leaves an object that owns nothing, so
// test owns() before touching what the mutex guards.
class OsalLock {
 public:
  OsalLock() = default;
  explicit OsalLock(tPOCT_VOID mutex, tOCT_UINT32 timeout_ms = cOCTOSAL_TIMEOUT_FOREVER) : mutex_(mutex) {
    owned_ = mutex_ != nullptr && OctOsalMutexSeize(mutex_, timeout_ms) == 0;
  }
  ~OsalLock() { Release(); }
  OsalLock(OsalLock&& other) noexcept
      : mutex_(std::exchange(other.mutex_, nullptr)), owned_(std::exchange(other.owned_, false)) {}
  OsalLock& operator=(OsalLock&& other) noexcept {
    if (this != &other) {
      // The lock held so far is given back first, because overwriting mutex_ would lose the handle
      // needed to release it.
      Release();
      mutex_ = std::exchange(other.mutex_, nullptr);
      owned_ = std::exchange(other.owned_, false);
    }
    return *this;
  }
  OsalLock(const OsalLock&) = delete;
  OsalLock& operator=(const OsalLock&) = delete;

  bool owns() const { return owned_; }
  void Release() {
    if (owned_) OctOsalMutexRelease(mutex_);
    owned_ = false;
  }

 private:
  tPOCT_VOID mutex_ = nullptr;
  bool owned_ = false;
};

}  // namespace octvc1
