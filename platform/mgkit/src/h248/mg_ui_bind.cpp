// The H.248 layer's side of binding: bind and unbind of a user SAP.
#include "h248/mg_ui.h"
#include "mgkit/mgt.h"

namespace mgkit {

// Keeps two records of a binding in step, the one in users() that requests are checked against and
// the SAP state the manager sees; a bind is confirmed to the user, an unbind is not.
void confirmBind(const UserLink& link, U8 status) {
  sendUp(link.pst, cmPkMgtBndCfm, MuLiMgtBndCfm, link.suId, status);
}

void showBound(MgLayer& layer, SpId spId, bool bound) {
  // The false for a SAP its manager never configured is dropped, as there is no state to show.
  layer.state().setSsapState(spId, bound ? LMG_SAP_BND_ENB : LMG_SAP_UBND_DIS);
}

S16 userBind(MgLayer& layer, Pst* req, SuId suId, SpId spId) {
  if (req == nullptr) return RFAILED;
  auto link = layer.users().bind(*req, suId, spId, true);
  if (!link) return RFAILED;
  showBound(layer, spId, true);
  confirmBind(*link, CM_BND_OK);
  return ROK;
}

S16 userUnbind(MgLayer& layer, Pst* req, SpId spId) {
  if (req == nullptr || !layer.users().bound(spId)) return RFAILED;
  layer.users().setBound(spId, false);
  showBound(layer, spId, false);
  return ROK;
}

}  // namespace mgkit
