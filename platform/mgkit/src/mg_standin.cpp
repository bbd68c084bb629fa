// State and test controls of the stand-in H.248 layer.
#include "mg_standin.h"

#include "immortal.h"

namespace mgkit {

MgStandIn& MgStandIn::instance() {
  // Stack threads may still answer at exit.
  return immortal<MgStandIn>();
}

void MgStandIn::reset() {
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
  sap.bound = bindAnswer_ == MGSTUB_ACCEPT;
  Pst up = SReplyPst(&req);
  up.srcEnt = ENTMG;  // whatever entity the bind named
  sap.link = UserLink{up, suId};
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
    due.swap(held_);
  }
  for (auto& answer : due) answer();
  return static_cast<int>(due.size());
}

}  // namespace mgkit

extern "C" {

#ifdef MGKIT_TEST_HOOKS
void mgStubReset(void) { mgkit::MgStandIn::instance().reset(); }
void mgStubAnswerBinds(MgStubAnswer how) { mgkit::MgStandIn::instance().setBindAnswer(how); }
void mgStubAnswerRequests(MgStubAnswer how) { mgkit::MgStandIn::instance().setRequestAnswer(how); }
int mgStubReleaseLate(void) { return mgkit::MgStandIn::instance().releaseHeld(); }
void mgStubLoopback(Bool on) { mgkit::MgStandIn::instance().setLoopback(on != 0); }
void mgStubObserve(MgStubSeen fn) { mgkit::MgStandIn::instance().setObserver(fn); }
Bool mgStubBound(SpId spId) { return mgkit::MgStandIn::instance().bound(spId) ? TRUE : FALSE; }
#endif  // MGKIT_TEST_HOOKS

}  // extern "C"
