// State of the stand-in H.248 layer: its provider SAPs, who is bound to
// them, and how the tests want it to answer. Never held while calling out.
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "mgkit/testing/mg_stub.h"
#include "mgkit/ss_task.h"

namespace mgkit {

// The user of a bound (or binding) provider SAP.
struct UserLink {
  Pst pst;  // toward the user: the reverse of its bind request's post
  SuId suId;
};

class MgStandIn {
 public:
  void reset();
  // A new start of the layer: no SAP bound, no answer held; the tests'
  // settings stay.
  void restart();
  void setBindAnswer(MgStubAnswer how);
  void setRequestAnswer(MgStubAnswer how);
  void setLoopback(bool on);
  void setObserver(MgStubSeen fn);
  MgStubAnswer requestAnswer();
  bool loopback();

  void seen(const Pst* pst, Event event, SpId spId, const void* arg);

  // Records the user of spId and the answer to give; none for a bad spId.
  std::optional<std::pair<UserLink, MgStubAnswer>> bind(const Pst& req, SuId suId, SpId spId);
  void setBound(SpId spId, bool bound);
  bool bound(SpId spId);
  // The user of a bound SAP.
  std::optional<UserLink> user(SpId spId);

  void hold(std::function<void()> answer);
  int releaseHeld();

 private:
  struct Sap {
    bool known = false;  // a bind named it
    bool bound = false;
    UserLink link{};
  };
  static bool valid(SpId spId) { return spId >= 0 && spId < MGSTUB_MAX_SAPS; }

  std::mutex mu_;
  std::array<Sap, MGSTUB_MAX_SAPS> saps_{};     // guarded by mu_
  MgStubAnswer bindAnswer_ = MGSTUB_ACCEPT;     // guarded by mu_
  MgStubAnswer requestAnswer_ = MGSTUB_ACCEPT;  // guarded by mu_
  bool loopback_ = false;                       // guarded by mu_
  MgStubSeen observer_ = nullptr;               // guarded by mu_
  std::vector<std::function<void()>> held_;     // guarded by mu_
};

// Reverses a post: the answer goes back where the request came from.
Pst reversePst(const Pst& req, Ent self);

// Hands a primitive up to the user: packed for selector 0, a direct call
// for selector 1, refused for any other selector.
template <typename Pack, typename Call, typename... Args>
S16 sendUp(Pst pst, Pack pack, Call call, Args... args) {
  switch (pst.selector) {
    case 0:
      return pack(&pst, args...);
    case 1:
      return call(&pst, args...);
    default:
      return RFAILED;
  }
}

}  // namespace mgkit
