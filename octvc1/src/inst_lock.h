// Entering an instance, taking its lock from outside the receive path, and
// waking the thread that holds it.
#pragma once

#include <cstdint>

#include "osal_lock.h"
#include "pkt_api_records.h"

namespace octvc1 {

// Wake-up reasons sent through the loopback; the receiver acts only on
// kWakeTerminate, any other one just ends its wait.
enum WakeReason : uint32_t {
  kWakeCnctOpen = 1,
  kWakeCnctClose = 2,
  kWakeCmdQueued = 3,
  kWakeTerminate = 4,
};

inline constexpr uint32_t kInstLockRoundMs = 50;

// Counts the calling thread as inside the instance for its lifetime.
// Termination waits until no thread is inside before it destroys anything;
// ok() is false once termination has begun (the caller must then leave with
// cOCTVC1_PKT_API_RC_INST_TERMINATED without touching the instance).
class InstEntry {
 public:
  explicit InstEntry(tPKTAPI_INST_INF* inst) : inst_(inst) {
    uint32_t users = inst_->ulUsers.load();
    do {
      if (users & kInstGateClosed) return;  // being torn down: touch nothing
    } while (!inst_->ulUsers.compare_exchange_weak(users, users + 1));
    entered_ = true;
    ok_ = inst_->fReady.load() != 0;
  }
  ~InstEntry() {
    if (entered_) inst_->ulUsers.fetch_sub(1);
  }
  InstEntry(const InstEntry&) = delete;
  InstEntry& operator=(const InstEntry&) = delete;
  bool ok() const { return ok_; }

 private:
  tPKTAPI_INST_INF* inst_;
  bool entered_ = false;
  bool ok_ = false;
};

// Seizes the instance lock within `timeout_ms`, counted as a waiter
// meanwhile.
OsalLock PktApiInstSeize(tPKTAPI_INST_INF* inst, uint32_t timeout_ms);

// Sends `reason` to whoever waits on the instance; 0.
uint32_t PktApiInstUnlock(tPKTAPI_INST_INF* inst, uint32_t reason);

// Seizes the instance lock in rounds of 50 ms, waking the holder with
// `reason` after each failed round. Gives up with
// cOCTVC1_PKT_API_RC_INST_TERMINATED once termination has begun, unless
// `while_terminating`.
// Wakes the thread that holds the instance lock, if any: a sender that
// could take the lock itself has no receiver to wake (and never blocks).
void PktApiInstWakeHolder(tPKTAPI_INST_INF* inst, uint32_t reason);

uint32_t PktApiInstLock(tPKTAPI_INST_INF* inst, uint32_t reason, OsalLock* lock,
                        bool while_terminating = false);

}  // namespace octvc1
