// The H.248 layer's object: its parts, its new starts, and what its exchange
// hands up.
#include "h248/mg_core.h"

#include <cstring>

#include "mgkit/mgco_utl.h"
#include "mgkit/wire_status.h"
#include "system/immortal.h"
#include "system/to_manager.h"

namespace mgkit {

namespace {

constexpr ToManager<MgMngmt> kStaInd{cmPkLmgStaInd, SmMiLmgStaInd};
constexpr TraceToManager<MgMngmt> kTrcInd{cmPkLmgTrcInd, SmMiLmgTrcInd};

}  // namespace

// The exchange gets this layer as its upper side and calls the functions at the end of this file,
// deferring those calls until its own lock is released.
MgLayer::MgLayer(HiLayer& lower)
    : lower_(lower),
      thread_(lower.transport()),
      up_(users_, thread_),
      exchange_(lower.transport(), clock_, exchange::kitCodecs(), *this) {}

// Users are forgotten only here; reset alone leaves them.
void MgLayer::start() {
  users_.forget();
  reset();
}

void MgLayer::reset() {
  MutexLock lock(state_.mu);
  forget();
}

// For callers that hold state_.mu already; reset is the way in for the others. Nothing run from
// here may call alarm or trace, which need that lock free.
void MgLayer::forget() {
  state_.mu.AssertHeld();  // its manager's shutdown, through the table of requests
  exchange_.reset();
  state_.genDone = false;
  state_.gen = MgGenCfg{};
  state_.ssaps.clear();
  state_.tsaps.clear();
  state_.peers.clear();
  state_.servers.clear();
  // Alarms are on again and traces and debug off, whatever the manager had set before.
  state_.usta = true;
  state_.trc = false;
  state_.dbg = false;
}

S16 MgLayer::alarm(const MgUsta& usta) {
  state_.mu.AssertNotHeld();
  return raiseAlarm(ENTMG, managerPostOf(state_, &MgState::usta), &usta, kStaInd);
}

S16 MgLayer::trace(const MgTrc& trc, const Data* bytes, MsgLen len) {
  state_.mu.AssertNotHeld();
  return raiseTrace(ENTMG, managerPostOf(state_, &MgState::trc), &trc, bytes, len, kTrcInd);
}

// ---- what the exchange hands up ----

void MgLayer::transactionUp(SpId sap, MgMgcoMsg* msg) {
  // The exchange has given the message up by now, so one that is not taken must be freed here.
  if (up_.txnFromExchange(sap, msg) != ROK) mgUtlDelMgMgcoMsg(msg);
}

void MgLayer::transactionStatus(SpId sap, U32 peerId, U32 transId, U16 code, const char* why) {
  Ptr evnt = nullptr;
  // Without memory for the indication the status is dropped; without memory for its text, further
  // down, it goes up with the code alone.
  if (cmAllocEvnt(sizeof(MgMgcoInd), MGT_MAXBLKSIZE, nullptr, &evnt) != ROK) return;
  auto* ind = static_cast<MgMgcoInd*>(evnt);
  ind->transId = {PRSNT_NODEF, transId};
  // Peer id 0 stands for no peer, as when a SAP has none, and is left out.
  if (peerId != 0) ind->peerId = {PRSNT_NODEF, peerId};
  ind->err.pres.pres = PRSNT_NODEF;
  ind->err.code = {PRSNT_NODEF, code};
  Ptr text = nullptr;
  const std::size_t len = why != nullptr ? std::strlen(why) : 0;
  // The text is taken from the indication's own memory, so it lives as long as ind. It is counted,
  // not terminated: "no peer on its SAP" goes as 18 bytes.
  if (len != 0 && cmGetMem(&ind->memCp, len, &text) == ROK) {
    std::memcpy(text, why, len);
    ind->err.text = {PRSNT_NODEF, static_cast<U16>(len), static_cast<U8*>(text)};
  }
  if (up_.txnStaFromExchange(sap, ind) != ROK) mgUtlDelMgMgcoInd(ind);
}

void MgLayer::peerStatus(SpId sap, U32 peerId, U16 status, U16 cause) {
  MgMgtSta sta{};
  sta.status = status;
  sta.cause = cause;
  sta.peerId = {PRSNT_NODEF, peerId};
  // sta is on the stack, so the pointer holds for this call only.
  up_.staFromExchange(sap, &sta);
}

void MgLayer::serverAlarm(const MgTptSrvSta& sta) {
  MgUsta usta{};
  usta.alarm.category = LCM_CATEGORY_PROTOCOL;
  usta.alarm.event = LMG_EVENT_TPTSRV;
  usta.alarm.cause = LMG_CAUSE_TPT_FAILURE;
  usta.alarmInfo.u.srvSta = sta;
  // alarm needs state_.mu free, so this must not be called with it held.
  alarm(usta);
}

void MgLayer::logLine(const std::string& line) { SPrint(const_cast<Txt*>(line.c_str())); }

void MgLayer::pduTrace(const MgTrc& trc, const U8* bytes, std::size_t len) {
  trace(trc, bytes, static_cast<MsgLen>(len));
}

// The transport's thread may still deliver while the process exits.
MgLayer& mgLayer() { return immortal<MgLayer>(hiLayer()); }

}  // namespace mgkit
