// The tests' settings of the stand-in layers, and the C functions that set
// them.
#include "testing/controls.h"

#include "convergence/hi_core.h"
#include "h248/mg_core.h"
#include "h248/mg_ui.h"
#include "mgkit/mgco_utl.h"
#include "system/immortal.h"
#include "system/to_manager.h"

namespace mgkit::testing {

namespace {

// The layers whose answers a test may hold back.
bool stubLayer(Ent ent) { return ent == ENTHI || ent == ENTMG; }

}  // namespace

AnswerMode ManagerAnswers::mode(Ent ent) {
  MutexLock lock(mu_);
  auto it = modes_.find(ent);
  return it == modes_.end() ? AnswerMode::Natural : it->second;
}

// Confirms already held stay held when the mode changes, so after a switch from Hold to Natural
// later confirms can overtake them until release() is called.
bool ManagerAnswers::set(Ent ent, U8 mode) {
  // The bound keeps the cast below within the enumerators, which relies on AnswerMode following
  // the order of the MGKIT_ANSWER constants.
  if (!stubLayer(ent) || mode > MGKIT_ANSWER_HOLD) return false;
  MutexLock lock(mu_);
  modes_[ent] = static_cast<AnswerMode>(mode);
  return true;
}

void ManagerAnswers::reset(Ent ent) {
  std::vector<std::function<void()>> dropped;  // destroyed outside the lock
  MutexLock lock(mu_);
  modes_.erase(ent);
  // The swap empties the list in one step; the old closures die with dropped, which outlives the
  // lock because it is declared first.
  dropped.swap(held_[ent]);
}

// In Hold mode asTold() has already carried out the request when it calls this, so only the
// confirm waits.
void ManagerAnswers::hold(Ent ent, std::function<void()> send) {
  MutexLock lock(mu_);
  held_[ent].push_back(std::move(send));
}

U32 ManagerAnswers::release(Ent ent) {
  std::vector<std::function<void()>> sends;
  {
    MutexLock lock(mu_);
    // Takes the whole batch, so a confirm held while these are being sent waits for the next
    // release.
    sends.swap(held_[ent]);
  }
  for (auto& send : sends) send();  // without the lock: a direct call may come back here
  return static_cast<U32>(sends.size());
}

void UserAnswers::reset() {
  std::vector<std::function<void()>> dropped;  // destroyed outside the lock
  MutexLock lock(mu_);
  bindAnswer_ = MGSTUB_ACCEPT;
  requestAnswer_ = MGSTUB_ACCEPT;
  loopback_ = false;
  observer_ = nullptr;
  dropped.swap(held_);
}

void UserAnswers::dropHeld() {
  std::vector<std::function<void()>> dropped;  // destroyed outside the lock
  MutexLock lock(mu_);
  dropped.swap(held_);
}

// Changes how later binds are answered; an answer already held keeps the outcome it was queued
// with.
void UserAnswers::setBindAnswer(MgStubAnswer how) {
  MutexLock lock(mu_);
  bindAnswer_ = how;
}

void UserAnswers::setRequestAnswer(MgStubAnswer how) {
  MutexLock lock(mu_);
  requestAnswer_ = how;
}

void UserAnswers::setLoopback(bool on) {
  MutexLock lock(mu_);
  loopback_ = on;
}

void UserAnswers::setObserver(MgStubSeen fn) {
  MutexLock lock(mu_);
  observer_ = fn;
}

// The bind front reads this once, before the observer runs, so a change made by the observer
// counts from the next bind.
MgStubAnswer UserAnswers::bindAnswer() {
  MutexLock lock(mu_);
  return bindAnswer_;
}

MgStubAnswer UserAnswers::requestAnswer() {
  MutexLock lock(mu_);
  return requestAnswer_;
}

// Read after the observer has seen the request, unlike the answer settings, so an observer can
// still switch the loop for the request it is shown.
bool UserAnswers::loopback() {
  MutexLock lock(mu_);
  return loopback_;
}

void UserAnswers::seen(const Pst* pst, Event event, SpId spId, const void* arg) {
  MgStubSeen fn;
  {
    MutexLock lock(mu_);
    // Copied under the lock and called without it, so the observer may itself call the setters,
    // which take mu_.
    fn = observer_;
  }
  if (fn != nullptr) fn(pst, event, spId, arg);
}

void UserAnswers::hold(std::function<void()> answer) {
  MutexLock lock(mu_);
  held_.push_back(std::move(answer));
}

int UserAnswers::releaseHeld() {
  std::vector<std::function<void()>> due;
  {
    MutexLock lock(mu_);
    // An answer that leads to another being held adds it to the emptied list, not to the one being
    // walked, and it is not counted here.
    due.swap(held_);
  }
  for (auto& answer : due) answer();
  return static_cast<int>(due.size());
}

// Stack threads may still answer at exit.
ManagerAnswers& managerAnswers() { return immortal<ManagerAnswers>(); }
UserAnswers& userAnswers() { return immortal<UserAnswers>(); }

}  // namespace mgkit::testing

using mgkit::mgLayer;
using mgkit::testing::managerAnswers;
using mgkit::testing::userAnswers;

namespace {

// The order matters: the first function serves selector 0, by message, and the second selector 1,
// by direct call.
constexpr mgkit::TraceToManager<HiMngmt> kHiTrcInd{cmPkLhiTrcInd, SmMiLhiTrcInd};

// Up to the user of spId as if a peer sent it.
template <typename T, typename Pack, typename Call>
S16 inject(SpId spId, T* obj, Pack pack, Call call) {
  auto user = mgLayer().users().user(spId);
  if (obj == nullptr || !user) return RFAILED;
  // The object goes up under the user's own suId, on the post kept for that user, not under the
  // spId the test named.
  return mgkit::sendUp(user->pst, pack, call, user->suId, obj);
}

}  // namespace

static_assert(MGSTUB_MAX_SAPS == mgkit::kMaxUserSaps, "the controls name every SAP of the layer");

extern "C" {

// Leaves the manager answer modes and held confirms as they are; those go back when a layer's task
// is initialised or ends.
void mgStubReset(void) {
  userAnswers().reset();
  mgLayer().users().forget();
}
void mgStubAnswerBinds(MgStubAnswer how) { userAnswers().setBindAnswer(how); }
void mgStubAnswerRequests(MgStubAnswer how) { userAnswers().setRequestAnswer(how); }
int mgStubReleaseLate(void) { return userAnswers().releaseHeld(); }
// Any nonzero value turns the loop on.
void mgStubLoopback(Bool on) { userAnswers().setLoopback(on != 0); }
void mgStubObserve(MgStubSeen fn) { userAnswers().setObserver(fn); }
Bool mgStubBound(SpId spId) { return mgLayer().users().bound(spId) ? TRUE : FALSE; }

S16 mgStubInjectTxn(SpId spId, MgMgcoMsg* msg) { return mgLayer().up().txn(spId, msg); }
S16 mgStubInjectTxnSta(SpId spId, MgMgcoInd* ind) { return mgLayer().up().txnSta(spId, ind); }
S16 mgStubInjectSta(SpId spId, MgMgtSta* sta) { return mgLayer().up().sta(spId, sta); }
S16 mgStubInjectCmd(SpId spId, MgMgcoCommand* cmd) {
  return inject(spId, cmd, cmPkMgtMgcoCmdInd, MuLiMgtMgcoCmdInd);
}
S16 mgStubInjectUpdCtxt(SpId spId, MgMgcoUpdateCntxt* upd) {
  return inject(spId, upd, cmPkMgtMgcoUpdCtxtInd, MuLiMgtMgcoUpdCtxtInd);
}

S16 mgkitTstSetAnswer(Ent ent, U8 mode) { return managerAnswers().set(ent, mode) ? ROK : RFAILED; }

S16 mgkitTstReleaseHeld(Ent ent, U32* count) {
  // Checked first, since release() would answer 0 for another entity and leave an empty list for
  // it in the map.
  if (!mgkit::testing::stubLayer(ent)) return RFAILED;
  const U32 sent = managerAnswers().release(ent);
  // Counts the confirms sent, whatever the sends returned: two held give 2, none give 0 and still
  // ROK. The caller may pass null for count.
  if (count != nullptr) *count = sent;
  return ROK;
}

S16 hiTstRaiseAlarm(HiUsta* usta) { return usta != nullptr ? mgkit::hiLayer().alarm(*usta) : RFAILED; }
S16 mgTstRaiseAlarm(MgUsta* usta) { return usta != nullptr ? mgLayer().alarm(*usta) : RFAILED; }

S16 hiTstRaiseTrace(HiTrc* trc, const Data* bytes, MsgLen len) {
  // Empty until the layer has its general configuration, and while its trc flag is off;
  // raiseTrace() then fails. It also checks trc for null, so no test is needed here.
  auto post = mgkit::managerPostOf(mgkit::hiLayer().state(), &mgkit::HiState::trc);
  return mgkit::raiseTrace(ENTHI, post, trc, bytes, len, kHiTrcInd);
}
S16 mgTstRaiseTrace(MgTrc* trc, const Data* bytes, MsgLen len) {
  // The null check has to come first because the record is passed on by dereferencing it.
  return trc != nullptr ? mgLayer().trace(*trc, bytes, len) : RFAILED;
}

}  // extern "C"
