// How a stand-in layer answers its manager's requests: a request is carried
// out under the layer's lock, and its confirm, a copy of the request with
// the status, goes to the manager post or, before the layer has one, back
// as the request's header asks.
#pragma once

#include <optional>

#include "mgkit/gen.h"
#include "mgkit/deferral.h"
#include "system/mutex.h"
#include "system/to_manager.h"

namespace mgkit {

inline CmStatus cfmOk() { return {LCM_PRIM_OK, LCM_REASON_NOT_APPL}; }
inline CmStatus cfmNok(U16 reason) { return {LCM_PRIM_NOK, reason}; }

// Control of an on/off setting: AENA switches it on, ADISIMM off.
inline CmStatus switchFlag(bool& flag, U8 action) {
  if (action != AENA && action != ADISIMM) return cfmNok(LCM_REASON_INVALID_ACTION);
  flag = action == AENA;
  return cfmOk();
}

// One kind of management request of a layer L (HiLayer, MgLayer: its
// state() has mu, genDone and lmPst()) with blocks M.
template <typename L, typename M>
struct Request {
  Ent ent;
  // Carries the request out under the state's lock: the confirm's status.
  // The analysis does not follow the pointer: each begins with
  // state().mu.AssertHeld().
  CmStatus (*carryOut)(L& layer, M& cfm, Action action);
  ToManager<M> confirm;
};

template <typename M>
struct Confirm {
  Pst post;
  M cfm;
};

// Where a confirm goes while the layer has no manager post yet: back to
// the request's sender, as the request's header asks.
Pst replyPost(const Pst& req, const Header& hdr);

// Carries out a request; its confirm, not yet sent.
template <typename L, typename M>
Confirm<M> carryOut(const Request<L, M>& r, L& layer, const Pst& req, const M& blk, Action action) {
  M cfm = blk;
  cfm.hdr.entId.ent = r.ent;
  cfm.hdr.entId.inst = req.dstInst;
  {
    MutexLock lock(layer.state().mu);
    cfm.cfm = r.carryOut(layer, cfm, action);
  }
  std::optional<Pst> lm = managerPostOf(layer.state());
  return Confirm<M>{lm ? *lm : replyPost(req, blk.hdr), cfm};
}

// Carries out a request and sends its confirm; what the request raised
// follows it. The request's own result is ROK: what came of it travels in
// the confirm.
template <typename L, typename M>
S16 serve(const Request<L, M>& r, L& layer, Pst* pst, M* blk, Action action = 0) {
  if (pst == nullptr || blk == nullptr) return RFAILED;
  DeferScope reports;
  const Confirm<M> c = carryOut(r, layer, *pst, *blk, action);
  deliver(c.post, c.cfm, r.confirm);
  return ROK;
}

}  // namespace mgkit
