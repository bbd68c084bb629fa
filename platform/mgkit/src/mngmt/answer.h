// How a stand-in layer answers its manager's requests: the answer mode the
// test hooks chose, held confirms, and the confirm's way back.
#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include "mgkit/testing/mngmt_hooks.h"
#include "to_manager.h"

namespace mgkit {

enum class AnswerMode : U8 { Natural, Ok, Nok, NotDone, None, Hold };

AnswerMode answerMode(Ent ent);
// Back to Natural, held confirms dropped: a layer starting afresh.
void resetAnswers(Ent ent);
void holdAnswer(Ent ent, std::function<void()> send);

inline CmStatus cfmOk() { return {LCM_PRIM_OK, LCM_REASON_NOT_APPL}; }
inline CmStatus cfmNok(U16 reason) { return {LCM_PRIM_NOK, reason}; }

// Control of an on/off setting: AENA switches it on, ADISIMM off.
inline CmStatus switchFlag(bool& flag, U8 action) {
  if (action != AENA && action != ADISIMM) return cfmNok(LCM_REASON_INVALID_ACTION);
  flag = action == AENA;
  return cfmOk();
}

// A management request to layer l: fn(l, cfm) carries it out under the
// layer's lock and gives the confirm's status.
template <typename L, typename M, typename Fn>
S16 layerRequest(Ent ent, L& l, Pst* pst, M* blk, ToManager<M> to, Fn fn) {
  if (pst == nullptr || blk == nullptr) return RFAILED;
  return answerRequest(
      ent, *pst, *blk, to,
      [&](M& cfm) {
        std::lock_guard<std::mutex> lock(l.mu);
        cfm.cfm = fn(l, cfm);
      },
      [&l] { return managerPostOf(l); });
}

// Where a confirm goes while the layer has no manager post yet: back to
// the request's sender, as the request's header asks.
Pst replyPost(const Pst& req, const Header& hdr);

// Carries out one management request of layer ent and confirms it, as the
// answer mode says. process(cfm) carries the request out and fills the
// confirm, which starts as a copy of the request; managerPost() gives the
// layer's manager post once it has one. The request's own result is ROK:
// what came of it travels in the confirm.
template <typename M, typename Process, typename ManagerPost>
S16 answerRequest(Ent ent, const Pst& req, const M& blk, ToManager<M> to, Process process,
                  ManagerPost managerPost) {
  AnswerMode mode = answerMode(ent);
  if (mode == AnswerMode::None) return ROK;
  M cfm = blk;
  cfm.hdr.entId.ent = ent;
  cfm.hdr.entId.inst = req.dstInst;
  switch (mode) {
    case AnswerMode::Ok:
      cfm.cfm = {LCM_PRIM_OK, LCM_REASON_NOT_APPL};
      break;
    case AnswerMode::Nok:
      cfm.cfm = {LCM_PRIM_NOK, LCM_REASON_NOT_APPL};
      break;
    case AnswerMode::NotDone:
      cfm.cfm = {LCM_PRIM_OK_NDONE, LCM_REASON_NOT_APPL};
      break;
    default:
      process(cfm);
      break;
  }
  std::optional<Pst> lm = managerPost();
  Pst post = lm ? *lm : replyPost(req, blk.hdr);
  if (mode == AnswerMode::Hold) {
    holdAnswer(ent, [post, cfm, to] { deliver(post, cfm, to); });
    return ROK;
  }
  deliver(post, cfm, to);
  return ROK;
}

}  // namespace mgkit
