// What the tests set of how the stand-in layers answer (testing/mg_stub.h,
// testing/mngmt_hooks.h), kept beside the layers: only the test twin has
// it, and only its fronts (mg_front.cpp, hi_front.cpp) read it before
// they hand a primitive to the layer's own handler.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "mgkit/testing/mg_stub.h"
#include "mgkit/testing/mngmt_hooks.h"
#include "system/mutex.h"

namespace mgkit::testing {

enum class AnswerMode : U8 { Natural, Ok, Nok, NotDone, None, Hold };

// How the convergence and H.248 layers answer their manager.
class ManagerAnswers {
 public:
  AnswerMode mode(Ent ent);
  // False for another layer or an unknown mode.
  bool set(Ent ent, U8 mode);
  // Back to Natural, held confirms dropped: a layer starting afresh.
  void reset(Ent ent);
  void hold(Ent ent, std::function<void()> send);
  // Sends the held confirms on the calling thread; how many.
  U32 release(Ent ent);

 private:
  Mutex mu_;
  std::map<Ent, AnswerMode> modes_ GUARDED_BY(mu_);
  std::map<Ent, std::vector<std::function<void()>>> held_ GUARDED_BY(mu_);
};

// How the H.248 layer answers its users, and who looks at what they send.
class UserAnswers {
 public:
  // Everything back as it was: ACCEPT, no loop, no look, nothing held.
  void reset();
  // The layer starts again: held answers are dropped, the settings stay.
  void dropHeld();

  void setBindAnswer(MgStubAnswer how);
  void setRequestAnswer(MgStubAnswer how);
  void setLoopback(bool on);
  void setObserver(MgStubSeen fn);
  MgStubAnswer bindAnswer();
  MgStubAnswer requestAnswer();
  bool loopback();
  void seen(const Pst* pst, Event event, SpId spId, const void* arg);

  void hold(std::function<void()> answer);
  int releaseHeld();

 private:
  Mutex mu_;
  MgStubAnswer bindAnswer_ GUARDED_BY(mu_) = MGSTUB_ACCEPT;
  MgStubAnswer requestAnswer_ GUARDED_BY(mu_) = MGSTUB_ACCEPT;
  bool loopback_ GUARDED_BY(mu_) = false;
  MgStubSeen observer_ GUARDED_BY(mu_) = nullptr;
  std::vector<std::function<void()>> held_ GUARDED_BY(mu_);
};

ManagerAnswers& managerAnswers();
UserAnswers& userAnswers();

}  // namespace mgkit::testing
