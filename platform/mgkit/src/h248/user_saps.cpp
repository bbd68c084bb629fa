// The users bound to the stand-in H.248 layer's SAPs.
#include "h248/user_saps.h"

namespace mgkit {

// Keeps one record per provider SAP, indexed by spId, under mu_. bind() stores the reversed post
// with the user's suId, setBound() changes the state later, and user() returns a copy of the link,
// so a caller can call out with no lock held.
void UserSaps::forget() {
  MutexLock lock(mu_);
  saps_ = {};
}

std::optional<UserLink> UserSaps::bind(const Pst& req, SuId suId, SpId spId, bool bound) {
  if (!valid(spId)) return std::nullopt;
  MutexLock lock(mu_);
  Sap& sap = saps_[static_cast<std::size_t>(spId)];
  sap.known = true;
  sap.bound = bound;
  Pst up = SReplyPst(&req);
  up.srcEnt = ENTMG;  // whatever entity the bind named
  sap.link = UserLink{up, suId};
  return sap.link;
}

void UserSaps::setBound(SpId spId, bool bound) {
  if (!valid(spId)) return;
  MutexLock lock(mu_);
  Sap& sap = saps_[static_cast<std::size_t>(spId)];
  // After forget(), a late setBound(true) changes nothing, so no SAP becomes bound with an empty
  // link.
  if (sap.known) sap.bound = bound;
}

bool UserSaps::bound(SpId spId) {
  if (!valid(spId)) return false;
  MutexLock lock(mu_);
  return saps_[static_cast<std::size_t>(spId)].bound;
}

std::optional<UserLink> UserSaps::user(SpId spId) {
  if (!valid(spId)) return std::nullopt;
  MutexLock lock(mu_);
  const Sap& sap = saps_[static_cast<std::size_t>(spId)];
  if (!sap.bound) return std::nullopt;
  return sap.link;
}

}  // namespace mgkit
