// Answer modes and held confirms of the stand-in layers, and the small
// helpers of their confirms.
#include "mngmt/answer.h"

#include <ctime>
#include <deque>
#include <map>
#include <mutex>

#include "immortal.h"
#include "mgkit/ss_task.h"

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

constexpr ErrCode kBadSelector = 1;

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

DateTime nowDateTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  DateTime dt{};
  dt.month = static_cast<U8>(tm.tm_mon + 1);
  dt.day = static_cast<U8>(tm.tm_mday);
  dt.year = static_cast<U8>(tm.tm_year);
  dt.hour = static_cast<U8>(tm.tm_hour);
  dt.min = static_cast<U8>(tm.tm_min);
  dt.sec = static_cast<U8>(tm.tm_sec);
  dt.tenths = static_cast<U8>(ts.tv_nsec / 100000000);
  return dt;
}

S16 badManagerSelector(const Pst& post) {
  SLogError(post.srcEnt, post.srcInst, post.srcProcId, const_cast<Txt*>(__FILE_NAME__), __LINE__,
            ERRCLS_INT_PAR, kBadSelector, post.selector,
            const_cast<Txt*>("no way to the manager for this selector"));
  return RFAILED;
}

Pst replyPost(const Pst& req, const Header& hdr) {
  Pst p = SReplyPst(&req);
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
