// The seize-and-wake rule of the instance lock.
#include "inst_lock.h"

namespace octvc1 {

// Gets the instance lock away from a thread that holds it while waiting for data. PktApiInstLock
// alternates a timed seize with a wake-up word sent through the loopback, until it owns the lock
// or termination has begun. PktApiInstWakeHolder sends the word only if a probe without waiting
// finds the lock taken.
uint32_t PktApiInstUnlock(tPKTAPI_INST_INF* inst, uint32_t reason) {
  if (inst->hTransportLoopback != nullptr) {
    uint32_t word = reason;  // host order
    inst->TransportFunc.pfnTransportApiSend(inst->hTransportLoopback, nullptr,
                                            reinterpret_cast<const uint8_t*>(&word), sizeof word);
  }
  return 0;
}

OsalLock PktApiInstSeize(tPKTAPI_INST_INF* inst, uint32_t timeout_ms) {
  inst->ulLockWaiters.fetch_add(1);
  OsalLock lock(inst->hMutex, timeout_ms);
  inst->ulLockWaiters.fetch_sub(1);
  return lock;
}

void PktApiInstWakeHolder(tPKTAPI_INST_INF* inst, uint32_t reason) {
  OsalLock probe(inst->hMutex, 0);
  if (!probe.owns()) PktApiInstUnlock(inst, reason);
}

uint32_t PktApiInstLock(tPKTAPI_INST_INF* inst, uint32_t reason, OsalLock* lock, bool while_terminating) {
  for (;;) {
    if (!while_terminating && inst->fReady.load() == 0) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
    OsalLock attempt = PktApiInstSeize(inst, kInstLockRoundMs);
    if (attempt.owns()) {
      // Termination may have begun during the wait, so the flag is read again; returning drops the
      // lock with `attempt`.
      if (!while_terminating && inst->fReady.load() == 0) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
      *lock = std::move(attempt);
      return 0;
    }
    PktApiInstUnlock(inst, reason);
  }
}

}  // namespace octvc1
