// The users of the stand-in H.248 layer: who is bound to its provider SAPs,
// and how a primitive goes up to one. Never held while calling out.
#pragma once

#include <array>
#include <optional>

#include "mgkit/ss_task.h"
#include "system/mutex.h"

namespace mgkit {

// How many provider SAPs the layer has (0 to kMaxUserSaps - 1).
inline constexpr SpId kMaxUserSaps = 32;

// The user of a bound (or binding) provider SAP.
struct UserLink {
  Pst pst;  // toward the user: the reverse of its bind request's post
  SuId suId;
};

class UserSaps {
 public:
  // A new start of the layer: no SAP bound, none known.
  void forget();
  // Records the user of spId, bound or not yet; none for a bad spId.
  std::optional<UserLink> bind(const Pst& req, SuId suId, SpId spId, bool bound);
  // Binds or unbinds a SAP a bind named.
  void setBound(SpId spId, bool bound);
  bool bound(SpId spId);
  // The user of a bound SAP.
  std::optional<UserLink> user(SpId spId);

 private:
  struct Sap {
    bool known = false;  // a bind named it
    bool bound = false;
    UserLink link{};
  };
  static bool valid(SpId spId) { return spId >= 0 && spId < kMaxUserSaps; }

  Mutex mu_;
  std::array<Sap, kMaxUserSaps> saps_ GUARDED_BY(mu_){};
};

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
