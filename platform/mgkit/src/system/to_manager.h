// What a layer sends its manager: a confirm, alarm or trace, on the
// manager post, by message or direct call as its selector says.
#pragma once

#include <optional>

#include "mgkit/ss_util.h"
#include "system/msg_buf.h"
#include "system/mutex.h"

namespace mgkit {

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
std::optional<Pst> managerPostOf(L& l, bool L::*enabled = nullptr) EXCLUDES(l.mu) {
  MutexLock lock(l.mu);
  if (!l.genDone || (enabled != nullptr && !(l.*enabled))) return std::nullopt;
  return l.lmPst();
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

}  // namespace mgkit
