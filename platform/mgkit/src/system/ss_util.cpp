// Processor id and clock of the kit.
#include <atomic>
#include <chrono>

#include "mgkit/ss_util.h"

namespace {
// Keeps the process's processor id in an atomic, zero until it is set, and gives the wall clock in
// milliseconds since the epoch.
std::atomic<ProcId> ownProcId{0};
}

extern "C" {

ProcId SFndProcId(void) { return ownProcId.load(); }

void SSetProcId(ProcId procId) { ownProcId.store(procId); }

S16 SGetEpcTime(EpcTime* et) {
  if (et == nullptr) return RFAILED;
  using namespace std::chrono;
  *et = static_cast<EpcTime>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  return ROK;
}

}  // extern "C"
