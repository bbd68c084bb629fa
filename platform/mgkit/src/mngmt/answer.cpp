// Answer modes and held confirms of the stand-in layers, and the small
// helpers of their confirms.
#include "mngmt/answer.h"

#include <deque>
#include <map>
#include <mutex>

#include "immortal.h"

namespace mgkit {

namespace {

struct Answers {
  std::mutex mu;
  std::map<Ent, AnswerMode> modes;                        // guarded by mu
  std::map<Ent, std::deque<std::function<void()>>> held;  // guarded by mu
};

Answers& answers() { return immortal<Answers>(); }

#ifdef MGKIT_TEST_HOOKS
// The layers whose answers a test may hold back.
bool stubLayer(Ent ent) { return ent == ENTHI || ent == ENTMG; }
#endif

}  // namespace

AnswerMode answerMode(Ent ent) {
  auto& a = answers();
  std::lock_guard<std::mutex> lock(a.mu);
  auto it = a.modes.find(ent);
  return it == a.modes.end() ? AnswerMode::Natural : it->second;
}

void resetAnswers(Ent ent) {
  std::deque<std::function<void()>> dropped;  // destroyed outside the lock
  auto& a = answers();
  std::lock_guard<std::mutex> lock(a.mu);
  a.modes.erase(ent);
  dropped.swap(a.held[ent]);
}

void holdAnswer(Ent ent, std::function<void()> send) {
  auto& a = answers();
  std::lock_guard<std::mutex> lock(a.mu);
  a.held[ent].push_back(std::move(send));
}

Pst replyPost(const Pst& req, const Header& hdr) {
  Pst p{};
  p.dstProcId = req.srcProcId;
  p.srcProcId = req.dstProcId;
  p.dstEnt = req.srcEnt;
  p.dstInst = req.srcInst;
  p.srcEnt = req.dstEnt;
  p.srcInst = req.dstInst;
  p.selector = hdr.response.selector;
  p.prior = hdr.response.prior;
  p.route = hdr.response.route;
  p.region = hdr.response.mem.region;
  p.pool = hdr.response.mem.pool;
  return p;
}

}  // namespace mgkit

extern "C" {

#ifdef MGKIT_TEST_HOOKS
S16 mgkitTstSetAnswer(Ent ent, U8 mode) {
  if (!mgkit::stubLayer(ent) || mode > MGKIT_ANSWER_HOLD) return RFAILED;
  auto& a = mgkit::answers();
  std::lock_guard<std::mutex> lock(a.mu);
  a.modes[ent] = static_cast<mgkit::AnswerMode>(mode);
  return ROK;
}

S16 mgkitTstReleaseHeld(Ent ent, U32* count) {
  if (!mgkit::stubLayer(ent)) return RFAILED;
  std::deque<std::function<void()>> sends;
  {
    auto& a = mgkit::answers();
    std::lock_guard<std::mutex> lock(a.mu);
    sends.swap(a.held[ent]);
  }
  for (auto& send : sends) send();  // without the lock: a direct call may come back here
  if (count != nullptr) *count = static_cast<U32>(sends.size());
  return ROK;
}
#endif  // MGKIT_TEST_HOOKS

}  // extern "C"
