// A management request answered as the test set its layer's answer mode:
// carried out and confirmed (Natural), confirmed without being carried
// out (Ok, Nok, NotDone), taken and never confirmed (None), or carried
// out with its confirm held until the test releases it (Hold).
#pragma once

#include "mngmt/answer.h"
#include "testing/controls.h"

namespace mgkit::testing {

template <typename L, typename M, U16 kStatus>
CmStatus answered(L&, M&, Action) {
  return {kStatus, LCM_REASON_NOT_APPL};
}

template <typename L, typename M>
S16 asTold(const Request<L, M>& r, L& layer, Pst* pst, M* blk, Action action = 0) {
  if (pst == nullptr || blk == nullptr) return RFAILED;
  Request<L, M> told = r;
  switch (managerAnswers().mode(r.ent)) {
    case AnswerMode::Natural:
      return serve(r, layer, pst, blk, action);
    case AnswerMode::None:
      return ROK;
    case AnswerMode::Hold: {
      DeferScope reports;
      const Confirm<M> c = carryOut(r, layer, *pst, *blk, action);
      managerAnswers().hold(r.ent, [c, to = r.confirm] { deliver(c.post, c.cfm, to); });
      return ROK;
    }
    case AnswerMode::Ok:
      told.carryOut = answered<L, M, LCM_PRIM_OK>;
      break;
    case AnswerMode::Nok:
      told.carryOut = answered<L, M, LCM_PRIM_NOK>;
      break;
    case AnswerMode::NotDone:
      told.carryOut = answered<L, M, LCM_PRIM_OK_NDONE>;
      break;
  }
  return serve(told, layer, pst, blk, action);
}

}  // namespace mgkit::testing
