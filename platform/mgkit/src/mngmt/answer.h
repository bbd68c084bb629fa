// How a stand-in layer answers its manager: the answer mode the test hooks
// chose, held confirms, and the delivery of a confirm, alarm or trace on
// the manager post, by message or direct call as its selector says.
#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include "mgkit/testing/mngmt_hooks.h"
#include "mgkit/ss_util.h"
#include "msg_buf.h"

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

// The current date and time of a record.
DateTime nowDateTime();

// The two ways to the manager of one kind of confirm or indication.
template <typename M>
struct ToManager {
  S16 (*packed)(Pst*, M*);  // selector 0: through the manager's task
  S16 (*direct)(Pst*, M*);  // selector 1: the manager's handler, here
};

template <typename M>
struct TraceToManager {
  S16 (*packed)(Pst*, M*, Buffer*);
  S16 (*direct)(Pst*, M*, Buffer*);
};

S16 badManagerSelector(const Pst& post);

template <typename M>
S16 deliver(Pst post, M blk, ToManager<M> to) {
  switch (post.selector) {
    case 0:
      return to.packed(&post, &blk);
    case 1:
      return to.direct(&post, &blk);
    default:
      return badManagerSelector(post);
  }
}

// Takes traced; with a direct call the manager's handler owns it.
template <typename M>
S16 deliverTrace(Pst post, M blk, Buffer* traced, TraceToManager<M> to) {
  switch (post.selector) {
    case 0:
      return to.packed(&post, &blk, traced);
    case 1:
      return to.direct(&post, &blk, traced);
    default:
      SPutMsg(traced);
      return badManagerSelector(post);
  }
}

// Sends len traced bytes with blk to the manager on post.
template <typename M>
S16 sendTrace(const Pst& post, const M& blk, const Data* bytes, MsgLen len, TraceToManager<M> to) {
  if (len < 0 || (bytes == nullptr && len > 0)) return RFAILED;
  Buffer* traced = nullptr;
  if (SGetMsg(post.region, post.pool, &traced) != ROK) return RFAILED;
  if (SAddPstMsgMult(bytes, len, traced) != ROK) {
    SPutMsg(traced);
    return RFAILED;
  }
  return deliverTrace(post, blk, traced, to);
}

// The manager post of layer l once it has its general configuration (and,
// with enabled, while the manager wants that kind of indication). L has
// mu, genDone and lmPst().
template <typename L>
std::optional<Pst> managerPostOf(L& l, bool L::*enabled = nullptr) {
  std::lock_guard<std::mutex> lock(l.mu);
  if (!l.genDone || (enabled != nullptr && !(l.*enabled))) return std::nullopt;
  return l.lmPst();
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

// An alarm of layer ent with the caller's record, on the manager post
// when the layer has one for alarms.
template <typename M, typename Usta>
S16 raiseAlarm(Ent ent, const std::optional<Pst>& post, const Usta* usta, ToManager<M> to) {
  if (usta == nullptr || !post) return RFAILED;
  M blk{};
  blk.hdr.entId.ent = ent;
  blk.t.usta = *usta;
  blk.t.usta.alarm.dt = nowDateTime();
  return deliver(*post, blk, to);
}

// A trace of layer ent with the caller's record and bytes, likewise.
template <typename M, typename Trc>
S16 raiseTrace(Ent ent, const std::optional<Pst>& post, const Trc* trc, const Data* bytes, MsgLen len,
               TraceToManager<M> to) {
  if (trc == nullptr || !post) return RFAILED;
  M blk{};
  blk.hdr.entId.ent = ent;
  blk.t.trc = *trc;
  blk.t.trc.dt = nowDateTime();
  return sendTrace(*post, blk, bytes, len, to);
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
