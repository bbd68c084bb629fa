// State and test controls of the stand-in H.248 layer.
#include "mg_standin.h"

#include "mg_core.h"

namespace mgkit {

// Holds, under one mutex, which users are bound, how tests want requests answered, and the answers
// put off for later. bind() records a user and returns the configured answer; a late one is queued
// by hold() and run by releaseHeld(). The observer and the held answers are taken out under mu_
// but called after it is released, since they may call back into this object and std::mutex is not
// recursive. The C hooks at the end drive this state from tests.
void MgStandIn::reset() {
  // Locals are destroyed in reverse order, so the lock, declared second, goes first; the
  // destructor of something an answer captured can then use this object without a deadlock.
  std::vector<std::function<void()>> dropped;  // destroyed outside the lock
  std::lock_guard<std::mutex> lock(mu_);
  saps_ = {};
  bindAnswer_ = MGSTUB_ACCEPT;
  requestAnswer_ = MGSTUB_ACCEPT;
  loopback_ = false;
  observer_ = nullptr;
  dropped.swap(held_);
}

void MgStandIn::restart() {
  std::vector<std::function<void()>> dropped;  // destroyed outside the lock
  std::lock_guard<std::mutex> lock(mu_);
  saps_ = {};
  // Answers held for binds before the restart must not run later: they would confirm a SAP that
  // saps_ no longer knows.
  dropped.swap(held_);
}

void MgStandIn::setBindAnswer(MgStubAnswer how) {
  std::lock_guard<std::mutex> lock(mu_);
  bindAnswer_ = how;
}

void MgStandIn::setRequestAnswer(MgStubAnswer how) {
  std::lock_guard<std::mutex> lock(mu_);
  requestAnswer_ = how;
}

void MgStandIn::setLoopback(bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  loopback_ = on;
}

void MgStandIn::setObserver(MgStubSeen fn) {
  std::lock_guard<std::mutex> lock(mu_);
  observer_ = fn;
}

MgStubAnswer MgStandIn::requestAnswer() {
  std::lock_guard<std::mutex> lock(mu_);
  return requestAnswer_;
}

bool MgStandIn::loopback() {
  std::lock_guard<std::mutex> lock(mu_);
  return loopback_;
}

void MgStandIn::seen(const Pst* pst, Event event, SpId spId, const void* arg) {
  MgStubSeen fn;
  {
    std::lock_guard<std::mutex> lock(mu_);
    fn = observer_;
  }
  if (fn != nullptr) fn(pst, event, spId, arg);
}

std::optional<std::pair<UserLink, MgStubAnswer>> MgStandIn::bind(const Pst& req, SuId suId, SpId spId) {
  if (!valid(spId)) return std::nullopt;
  std::lock_guard<std::mutex> lock(mu_);
  Sap& sap = saps_[static_cast<std::size_t>(spId)];
  sap.known = true;
  // With any other answer the SAP is known but unbound, which lets a late answer bind it through
  // setBound(). A repeated bind replaces the link and can unbind a bound SAP.
  sap.bound = bindAnswer_ == MGSTUB_ACCEPT;
  sap.link = UserLink{reversePst(req, ENTMG), suId};
  return std::make_pair(sap.link, bindAnswer_);
}

void MgStandIn::setBound(SpId spId, bool bound) {
  if (!valid(spId)) return;
  std::lock_guard<std::mutex> lock(mu_);
  Sap& sap = saps_[static_cast<std::size_t>(spId)];
  if (sap.known) sap.bound = bound;
}

bool MgStandIn::bound(SpId spId) {
  if (!valid(spId)) return false;
  std::lock_guard<std::mutex> lock(mu_);
  return saps_[static_cast<std::size_t>(spId)].bound;
}

std::optional<UserLink> MgStandIn::user(SpId spId) {
  if (!valid(spId)) return std::nullopt;
  std::lock_guard<std::mutex> lock(mu_);
  const Sap& sap = saps_[static_cast<std::size_t>(spId)];
  if (!sap.bound) return std::nullopt;
  return sap.link;
}

void MgStandIn::hold(std::function<void()> answer) {
  std::lock_guard<std::mutex> lock(mu_);
  held_.push_back(std::move(answer));
}

int MgStandIn::releaseHeld() {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // An answer that calls hold() while it runs adds to the emptied held_ and waits for the next
    // release, so due does not change during the loop.
    due.swap(held_);
  }
  for (auto& answer : due) answer();
  return static_cast<int>(due.size());
}

Pst reversePst(const Pst& req, Ent self) {
  // Starts from a full copy, so fields not set below, such as the selector by which sendUp()
  // chooses packing or a direct call, carry over from the request.
  Pst p = req;
  p.dstProcId = req.srcProcId;
  p.srcProcId = req.dstProcId;
  p.dstEnt = req.srcEnt;
  p.dstInst = req.srcInst;
  p.srcEnt = self;
  p.srcInst = req.dstInst;
  p.event = 0;
  return p;
}

}  // namespace mgkit

extern "C" {

#ifdef MGKIT_TEST_HOOKS
void mgStubReset(void) { mgkit::mgLayer().standIn().reset(); }
void mgStubAnswerBinds(MgStubAnswer how) { mgkit::mgLayer().standIn().setBindAnswer(how); }
void mgStubAnswerRequests(MgStubAnswer how) { mgkit::mgLayer().standIn().setRequestAnswer(how); }
int mgStubReleaseLate(void) { return mgkit::mgLayer().standIn().releaseHeld(); }
void mgStubLoopback(Bool on) { mgkit::mgLayer().standIn().setLoopback(on != 0); }
void mgStubObserve(MgStubSeen fn) { mgkit::mgLayer().standIn().setObserver(fn); }
Bool mgStubBound(SpId spId) { return mgkit::mgLayer().standIn().bound(spId) ? TRUE : FALSE; }

S16 mgStubInjectTxn(SpId spId, MgMgcoMsg* msg) { return mgkit::mgLayer().up().txn(spId, msg); }
S16 mgStubInjectTxnSta(SpId spId, MgMgcoInd* ind) { return mgkit::mgLayer().up().txnSta(spId, ind); }
S16 mgStubInjectSta(SpId spId, MgMgtSta* sta) { return mgkit::mgLayer().up().sta(spId, sta); }
S16 mgStubInjectCmd(SpId spId, MgMgcoCommand* cmd) {
  auto user = mgkit::mgLayer().standIn().user(spId);
  // user() gives nothing for an out-of-range or unbound spId, so both are refused here as well.
  if (cmd == nullptr || !user) return RFAILED;
  return mgkit::sendUp(user->pst, cmPkMgtMgcoCmdInd, MuLiMgtMgcoCmdInd, user->suId, cmd);
}
S16 mgStubInjectUpdCtxt(SpId spId, MgMgcoUpdateCntxt* upd) {
  auto user = mgkit::mgLayer().standIn().user(spId);
  if (upd == nullptr || !user) return RFAILED;
  return mgkit::sendUp(user->pst, cmPkMgtMgcoUpdCtxtInd, MuLiMgtMgcoUpdCtxtInd, user->suId, upd);
}
#endif  // MGKIT_TEST_HOOKS

}  // extern "C"
