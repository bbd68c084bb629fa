// Blocking configuration, control and status calls: a fresh transaction
// id in the request, the request handed to the stack manager, and the
// wait for the confirm's status in the id's result slot.
#include "common/app_calls.h"
#include "common/zlq_internal.h"

namespace {

constexpr useconds_t kNoWaitPauseUs = 500;

// A request the layer's side refused at once will never be confirmed:
// the call ends at once instead of waiting out the time limit.
S16 refusedAtOnce(S16 id, const char* func) {
  zlq_end_transId(id, RFAILED);
  ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "%s(): request not sent, transid=%i\n", func, id);
  return RFAILED;
}

// Null blocks, and a wait from within one of the application's callbacks,
// whose thread may be the one the confirm has to come through: refused
// before anything is sent.
bool refusedBeforeSending(const void* pst, const void* blk, bool wait, const char* func) {
  if (pst == nullptr || blk == nullptr) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "%s(): null post or block\n", func);
    return true;
  }
  if (wait && zlq::inAppCall()) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "%s(): a blocking call cannot be made from a callback: request not sent\n",
            func);
    return true;
  }
  return false;
}

template <typename M>
int32_t request(S16 (*send)(Pst*, M*), Pst* pst, M* blk, bool wait, const char* func, int line) {
  if (refusedBeforeSending(pst, blk, wait, func)) return RFAILED;
  S16 id = zlq_get_transId();
  blk->hdr.transId = zlq_transId_tag(id);
  if (send(pst, blk) != ROK) return refusedAtOnce(id, func);
  if (!wait) {
    usleep(kNoWaitPauseUs);
    zlq_end_transId(id, 1);
    return 1;
  }
  return zlq_wait_cmd_result(id, func, line);
}

}  // namespace

extern "C" {

int32_t zlq_cfg_tucl(Pst* pst, HiMngmt* cfg) {
  return request(SmMiLhiCfgReq, pst, cfg, true, __func__, __LINE__);
}

int32_t zlq_cfg_mg(Pst* pst, MgMngmt* cfg) {
  return request(SmMiLmgCfgReq, pst, cfg, true, __func__, __LINE__);
}

int32_t zlq_cfg_mu(Pst* pst, MuMngmt* cfg) {
  return request(SmMiLmuCfgReq, pst, cfg, true, __func__, __LINE__);
}

int32_t __zlq_cntrl_tucl(Pst* pst, HiMngmt* cntrl, uint8_t wait) {
  return request(SmMiLhiCntrlReq, pst, cntrl, wait == 1, __func__, __LINE__);
}

int32_t __zlq_cntrl_mg(Pst* pst, MgMngmt* cntrl, uint8_t wait) {
  return request(SmMiLmgCntrlReq, pst, cntrl, wait == 1, __func__, __LINE__);
}

int32_t __zlq_cntrl_mu(Pst* pst, MuMngmt* cntrl, uint8_t wait) {
  return request(SmMiLmuCntrlReq, pst, cntrl, wait == 1, __func__, __LINE__);
}

int32_t zlq_sta_mg(Pst* pst, MgMngmt* sta, MgMngmt* cfm) {
  if (refusedBeforeSending(pst, cfm != nullptr ? sta : nullptr, true, __func__)) return RFAILED;
  S16 id = zlq_get_transId();
  sta->hdr.transId = zlq_transId_tag(id);
  zlq_set_result_buffer(id, cfm);  // forgotten again when the wait ends
  if (SmMiLmgStaReq(pst, sta) != ROK) return refusedAtOnce(id, __func__);
  return zlq_wait_sta_result(id);
}

}  // extern "C"
