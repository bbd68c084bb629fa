// Bind and unbind requests toward the H.248 layer, by the selector of the
// SAP's post: 0 packed to its task, 1 a direct call, 2 to 4 refused.
#include "mu/mu_layer.h"

extern "C" {

S16 PtLiMgtBndReq(Pst*, SuId, SpId) {
  ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Improper selector for MuLiMgtBndReq\n");
  return RFAILED;
}

S16 PtLiMgtUbndReq(Pst*, SpId, Reason) {
  ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Improper selector for MuLiMgtUbndReq\n");
  return RFAILED;
}

}  // extern "C"

namespace {

constexpr MgtBndReq muLiMgtBndReqMt[MU_MAX_MG_SEL] = {cmPkMgtBndReq, MgUiMgtBndReq, PtLiMgtBndReq,
                                                      PtLiMgtBndReq, PtLiMgtBndReq};
constexpr MgtUbndReq muLiMgtUbndReqMt[MU_MAX_MG_SEL] = {cmPkMgtUbndReq, MgUiMgtUbndReq, PtLiMgtUbndReq,
                                                        PtLiMgtUbndReq, PtLiMgtUbndReq};

}  // namespace

extern "C" {

S16 MuLiMgtBndReq(Pst* pst, SuId suId, SpId spId) {
  if (!muLiUsable(pst)) return RFAILED;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, " MuLiMgtBndReq suId = %d, spId= %d\n", suId, spId);
  return muLiMgtBndReqMt[pst->selector](pst, suId, spId);
}

S16 MuLiMgtUbndReq(Pst* pst, SpId spId, Reason reason) {
  if (!muLiUsable(pst)) return RFAILED;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, " MuLiMgtUbndReq spId= %d reason= %d\n", spId, reason);
  return muLiMgtUbndReqMt[pst->selector](pst, spId, reason);
}

}  // extern "C"
