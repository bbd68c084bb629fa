// The convergence layer's object: its sockets, the binding of its SAPs and
// its alarms.
#include "convergence/hi_core.h"

#include <cerrno>

#include "mgkit/deferral.h"
#include "mgkit/wire_status.h"
#include "system/immortal.h"
#include "system/to_manager.h"

namespace mgkit {

namespace {

// Keeps the SAP bindings and settings under state_.mu and turns socket failures into alarms to the
// manager. Both failure callbacks go through socketAlarm(), which fills the record at once and
// defers the sending. alarm() then runs later, without the mutex held, and posts through kStaInd.
constexpr ToManager<HiMngmt> kStaInd{cmPkLhiStaInd, SmMiLhiStaInd};

}  // namespace

HiLayer::HiLayer() : transport_(this) {}

bool HiLayer::bindSap(SpId spId) {
  MutexLock lock(state_.mu);
  auto it = state_.saps.find(spId);
  if (it == state_.saps.end()) return false;
  it->second.bound = true;
  return true;
}

void HiLayer::unbindSap(SpId spId) {
  MutexLock lock(state_.mu);
  auto it = state_.saps.find(spId);
  if (it != state_.saps.end()) it->second.bound = false;
}

void HiLayer::reset() {
  // Comes before the lock, not under it: the transport's thread raises alarms, which take mu, so
  // waiting for that thread with mu held could deadlock.
  transport_.stop();
  {
    MutexLock lock(state_.mu);
    state_.genDone = false;
    state_.gen = HiGenCfg{};
    state_.saps.clear();
    // Alarms go back to on, the same default HiState starts with.
    state_.usta = true;
    state_.trc = false;
    state_.dbg = false;
  }
}

S16 HiLayer::alarm(const HiUsta& usta) {
  state_.mu.AssertNotHeld();
  return raiseAlarm(ENTHI, managerPostOf(state_, &HiState::usta), &usta, kStaInd);
}

void HiLayer::openFailed(const tpt::ServerSpec& spec, int err) {
  socketAlarm(spec.sap, LHI_EVENT_SRV_OPEN_FAIL, err);
}

void HiLayer::serverFailed(const tpt::ServerSpec& spec, int err) {
  socketAlarm(spec.sap, LHI_EVENT_SRV_FAIL, err);
}

void HiLayer::socketAlarm(SpId sap, U16 event, int err) {
  HiUsta usta{};
  usta.alarm.category = LCM_CATEGORY_RESOURCE;
  usta.alarm.event = event;
  usta.alarm.cause = hiSocketCause(err);
  usta.spId = sap;
  // The record is captured by value, because the local one is gone when the deferred call runs.
  defer([this, usta] { alarm(usta); });
}

U16 hiSocketCause(int err) {
  switch (err) {
    case EADDRINUSE:
      return LHI_CAUSE_ADDR_IN_USE;
    case EACCES:
    case EPERM:
      return LHI_CAUSE_NO_PERMISSION;
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT:
      return LHI_CAUSE_ADDR_NOT_AVAIL;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
      return LHI_CAUSE_NO_RESOURCES;
    default:
      return LHI_CAUSE_SOCK_ERR;
  }
}

// Its thread may still deliver while the process exits.
HiLayer& hiLayer() { return immortal<HiLayer>(); }

}  // namespace mgkit
