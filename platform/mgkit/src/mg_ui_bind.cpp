// The stand-in H.248 layer's side of binding: bind and unbind of a user SAP.
#include "mg_core.h"
#include "mgkit/mgt.h"

using mgkit::MgStandIn;
using mgkit::mgLayer;
using mgkit::UserLink;

namespace {

void confirmBind(const UserLink& link, U8 status) {
  mgkit::sendUp(link.pst, cmPkMgtBndCfm, MuLiMgtBndCfm, link.suId, status);
}

// What the layer's manager sees of the SAP (when it configured it).
void showBound(SpId spId, bool bound) {
  mgLayer().state().setSsapState(spId, bound ? LMG_SAP_BND_ENB : LMG_SAP_UBND_DIS);
}

}  // namespace

extern "C" {

S16 MgUiMgtBndReq(Pst* pst, SuId suId, SpId spId) {
  if (pst == nullptr) return RFAILED;
  MgStandIn& mg = mgLayer().standIn();
  auto binding = mg.bind(*pst, suId, spId);
  mg.seen(pst, EVTMGTBNDREQ, spId, &suId);
  if (!binding) return RFAILED;
  const auto [link, how] = *binding;
  switch (how) {
    case MGSTUB_ACCEPT:
      showBound(spId, true);
      confirmBind(link, CM_BND_OK);
      break;
    case MGSTUB_REFUSE:
      confirmBind(link, CM_BND_NOK);
      break;
    case MGSTUB_LATE:
      mg.hold([link = link, spId] {
        mgLayer().standIn().setBound(spId, true);
        showBound(spId, true);
        confirmBind(link, CM_BND_OK);
      });
      break;
    case MGSTUB_SILENT:
      break;
  }
  return ROK;
}

S16 MgUiMgtUbndReq(Pst* pst, SpId spId, Reason reason) {
  if (pst == nullptr) return RFAILED;
  MgStandIn& mg = mgLayer().standIn();
  mg.seen(pst, EVTMGTUBNDREQ, spId, &reason);
  if (!mg.bound(spId)) return RFAILED;
  mg.setBound(spId, false);
  showBound(spId, false);
  return ROK;
}

}  // extern "C"
