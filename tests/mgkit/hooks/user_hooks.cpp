// The user side of the H.248 layer's user interface for the kit's tests.
#include "user_hooks.h"

#include "mgkit/ss_task.h"
#include "system/task_services.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Stands in for the user of the H.248 layer. Each up-call fills an UpCall and hands it to
// record(), which stamps the calling thread and the idle state, stores it under mu and wakes the
// waiters on cv; tests read it back through upCalls and waitUpCalls. userActvTsk turns packed
// messages into the same up-calls. The refusing flag is atomic because up-calls read it without
// taking mu.
std::mutex mu;
std::condition_variable cv;
std::vector<mgkit_test::UpCall> calls;  // guarded by mu
std::atomic<bool> refusing{false};
bool holding = false;  // guarded by mu

mgkit_test::UpCall upCall(Event event, SuId suId, U32 transId) {
  mgkit_test::UpCall c;
  c.event = event;
  c.suId = suId;
  c.transId = transId;
  return c;
}

void record(mgkit_test::UpCall c) {
  c.thread = std::this_thread::get_id();
  // Asked here, on the thread that made the up-call, because the answer depends on which thread
  // asks.
  c.atOnce = mgkit::idleOn(ENTMG, 0);
  {
    std::lock_guard<std::mutex> lock(mu);
    calls.push_back(std::move(c));
  }
  // Notified after mu is released, so a woken waiter need not block on it again.
  cv.notify_all();
}

U32 firstTransId(const MgMgcoMsg* msg) {
  // A message without transactions gives 0, the same value a record has by default.
  if (msg->body.u.tl.num.val == 0 || msg->body.u.tl.txns == nullptr) return 0;
  return msg->body.u.tl.txns[0]->u.req.transId.val;
}

// A user takes what it is handed unless it refuses; taken means freed here.
template <typename T, typename Free>
S16 takeOrRefuse(T* obj, Free del) {
  // A refusal leaves obj unfreed, so it still belongs to the caller. The up-calls record before
  // they come here, so a refused call is seen by the tests too.
  if (refusing) return RFAILED;
  del(obj);
  return ROK;
}

}  // namespace

namespace mgkit_test {

std::vector<UpCall> upCalls() {
  std::lock_guard<std::mutex> lock(mu);
  return calls;
}

bool waitUpCalls(std::size_t n) {
  std::unique_lock<std::mutex> lock(mu);
  // Counts everything recorded since the last clear, not just new arrivals: with 2 calls already
  // stored, waiting for 3 ends at the next one. At the time limit the result is the condition's
  // value then.
  return cv.wait_for(lock, std::chrono::seconds(10), [n] { return calls.size() >= n; });
}

void clearUpCalls() {
  std::lock_guard<std::mutex> lock(mu);
  calls.clear();
}

void setUserRefuses(bool refuse) { refusing = refuse; }

void holdTxnUpCalls(bool hold) {
  {
    std::lock_guard<std::mutex> lock(mu);
    // Changed under mu so that an up-call between testing holding and going to sleep cannot miss
    // the release.
    holding = hold;
  }
  cv.notify_all();
}

S16 userActvTsk(Pst* pst, Buffer* mBuf) {
  switch (pst->event) {
    case EVTMGTBNDCFM:
      cmUnpkMgtBndCfm(MuLiMgtBndCfm, pst, mBuf);
      break;
    case EVTMGTMGCOTXNIND:
      cmUnpkMgtMgcoTxnInd(MuLiMgtMgcoTxnInd, pst, mBuf, nullptr, 0);
      break;
    case EVTMGTMGCOCMDIND:
      cmUnpkMgtMgcoCmdInd(MuLiMgtMgcoCmdInd, pst, mBuf, nullptr, 0);
      break;
    case EVTMGTMGCOUPDCNTXTIND:
      cmUnpkMgtMgcoUpdCtxtInd(MuLiMgtMgcoUpdCtxtInd, pst, mBuf, nullptr, 0);
      break;
    case EVTMGTMGCOTXNSTAIND:
      cmUnpkMgtMgcoTxnStaInd(MuLiMgtMgcoTxnStaInd, pst, mBuf, nullptr, 0);
      break;
    case EVTMGTSTAIND:
      cmUnpkMgtStaInd(MuLiMgtStaInd, pst, mBuf);
      break;
    case EVTMGTCNTRLCFM:
      cmUnpkMgtCntrlCfm(MuLiMgtCntrlCfm, pst, mBuf);
      break;
    case EVTMGTAUDCFM:
      cmUnpkMgtAuditCfm(MuLiMgtAuditCfm, pst, mBuf);
      break;
    default:
      // No unpacker takes an unknown event's buffer, so it is freed here.
      SPutMsg(mBuf);
      break;
  }
  return SExitTsk();
}

}  // namespace mgkit_test

using mgkit_test::UpCall;

extern "C" {

S16 MuLiMgtBndCfm(Pst*, SuId suId, U8 status) {
  UpCall c = upCall(EVTMGTBNDCFM, suId, 0);
  c.status = status;
  record(c);
  return ROK;
}

S16 MuLiMgtMgcoTxnInd(Pst*, SuId suId, MgMgcoMsg* msg) {
  UpCall c = upCall(EVTMGTMGCOTXNIND, suId, firstTransId(msg));
  if (msg->body.u.tl.num.val != 0 && msg->body.u.tl.txns != nullptr) c.status = msg->body.u.tl.txns[0]->type.val;
  c.mid.assign(reinterpret_cast<const char*>(msg->mid.val), msg->mid.len);
  record(c);
  {
    std::unique_lock<std::mutex> lock(mu);
    // The call is already recorded, so a test can see it through waitUpCalls while this thread is
    // still held. Waiting gives up mu, which keeps the other hooks usable, and msg is neither
    // freed nor refused until the hold ends.
    cv.wait(lock, [] { return !holding; });
  }
  return takeOrRefuse(msg, mgUtlDelMgMgcoMsg);
}

S16 MuLiMgtMgcoCmdInd(Pst*, SuId suId, MgMgcoCommand* cmd) {
  UpCall c = upCall(EVTMGTMGCOCMDIND, suId, cmd->transId.val);
  if (cmd->u.mgCmdInd != nullptr) c.status = cmd->u.mgCmdInd->cmd.type.val;
  record(c);
  return ROK;
}

S16 MuLiMgtMgcoUpdCtxtInd(Pst*, SuId suId, MgMgcoUpdateCntxt* upd) {
  record(upCall(EVTMGTMGCOUPDCNTXTIND, suId, upd->transId.val));
  return takeOrRefuse(upd, mgUtlDelMgMgcoUpdateCntxt);
}

S16 MuLiMgtMgcoTxnStaInd(Pst*, SuId suId, MgMgcoInd* ind) {
  UpCall c = upCall(EVTMGTMGCOTXNSTAIND, suId, ind->transId.val);
  c.status = ind->err.code.val;
  if (ind->err.text.pres) c.text.assign(reinterpret_cast<const char*>(ind->err.text.val), ind->err.text.len);
  record(c);
  return takeOrRefuse(ind, mgUtlDelMgMgcoInd);
}

S16 MuLiMgtStaInd(Pst*, SuId suId, MgMgtSta* sta) {
  UpCall c = upCall(EVTMGTSTAIND, suId, sta->transId.val);
  c.status = sta->status;
  c.reason = static_cast<Reason>(sta->cause);
  record(c);
  return ROK;
}

S16 MuLiMgtCntrlCfm(Pst*, SuId suId, MgMgtCntrl* cntrl, Reason reason) {
  UpCall c = upCall(EVTMGTCNTRLCFM, suId, cntrl->transId.val);
  c.status = cntrl->status;
  c.reason = reason;
  record(c);
  return ROK;
}

S16 MuLiMgtAuditCfm(Pst*, SuId suId, MgMgtAudit* audit, Reason reason) {
  // The audit's count is stored in the record's transId field, so tests find it there.
  UpCall c = upCall(EVTMGTAUDCFM, suId, audit->count);
  c.status = audit->status;
  c.reason = reason;
  record(c);
  return ROK;
}

}  // extern "C"
