// Packing of layer-management blocks, shared by the convergence and H.248
// layers. A message holds, from its front: the header, the confirm status,
// the statistics action (statistics requests only), the length of the
// layer's record and the record's image, then traced bytes (traces only).
// The records hold no pointers and messages never leave the process, so
// the image of the record is carried as it is; its length is checked.
#pragma once

#include <cstring>

#include "mgkit/cm_pack.h"
#include "mgkit/ss_task.h"
#include "mgkit/ss_util.h"
#include "system/msg_buf.h"

namespace mgkit {

inline S16 packFailure(const Pst& pst, S16 ret) {
  SLogError(pst.srcEnt, pst.srcInst, pst.srcProcId, const_cast<Txt*>(__FILE_NAME__), __LINE__, ERRCLS_ADD_RES,
            0, static_cast<ErrVal>(ret), const_cast<Txt*>("Packing failure"));
  return ret;
}

inline S16 unpackFailure(const Pst& pst, S16 ret) {
  SLogError(pst.dstEnt, pst.dstInst, pst.dstProcId, const_cast<Txt*>(__FILE_NAME__), __LINE__, ERRCLS_DEBUG,
            0, static_cast<ErrVal>(ret), const_cast<Txt*>("Unpacking failure"));
  return ret;
}

// Packs blk (and action when given) in front of body, or of a new message
// when body is null, and posts it with event. Takes body whatever happens.
template <typename M>
S16 packMngmt(Pst* pst, Event event, M* blk, const Action* action, Buffer* body = nullptr) {
  BufferPtr msg(body);
  if (pst == nullptr || blk == nullptr) return RFAILED;
  if (!msg) {
    Buffer* fresh = nullptr;
    if (SGetMsg(pst->region, pst->pool, &fresh) != ROK) return RFAILED;
    msg.reset(fresh);
  }
  constexpr auto len = static_cast<MsgLen>(sizeof blk->t);
  S16 ret = SAddPreMsgMult(reinterpret_cast<const Data*>(&blk->t), len, msg.get());
  if (ret == ROK) ret = SPkU32(static_cast<U32>(len), msg.get());
  if (ret == ROK && action != nullptr) ret = SPkS16(*action, msg.get());
  if (ret == ROK) ret = cmPkCmStatus(&blk->cfm, msg.get());
  if (ret == ROK) ret = cmPkHeader(&blk->hdr, msg.get());
  if (ret != ROK) return packFailure(*pst, ret);
  pst->event = event;
  return SPstTsk(pst, msg.release());
}

// Takes blk (and action when asked for) from the front of mBuf; the rest
// stays in mBuf. Reports a failure; frees nothing.
template <typename M>
S16 unpackMngmt(const Pst& pst, Buffer* mBuf, M* blk, Action* action) {
  std::memset(blk, 0, sizeof *blk);
  S16 ret = cmUnpkHeader(&blk->hdr, mBuf);
  if (ret == ROK) ret = cmUnpkCmStatus(&blk->cfm, mBuf);
  if (ret == ROK && action != nullptr) ret = SUnpkS16(action, mBuf);
  U32 len = 0;
  if (ret == ROK) ret = SUnpkU32(&len, mBuf);
  if (ret == ROK && len != sizeof blk->t) ret = RFAILED;
  if (ret == ROK) ret = SRemPreMsgMult(reinterpret_cast<Data*>(&blk->t), static_cast<MsgLen>(len), mBuf);
  return ret == ROK ? ROK : unpackFailure(pst, ret);
}

// Unpacks and calls func(pst, blk); the message is freed first.
template <typename M>
S16 unpackCall(S16 (*func)(Pst*, M*), Pst* pst, Buffer* mBuf) {
  BufferPtr msg(mBuf);
  if (func == nullptr || pst == nullptr || !msg) return RFAILED;
  M blk;
  S16 ret = unpackMngmt(*pst, msg.get(), &blk, nullptr);
  if (ret != ROK) return ret;
  msg.reset();
  return func(pst, &blk);
}

// Statistics requests: func(pst, action, blk).
template <typename M>
S16 unpackCallSts(S16 (*func)(Pst*, Action, M*), Pst* pst, Buffer* mBuf) {
  BufferPtr msg(mBuf);
  if (func == nullptr || pst == nullptr || !msg) return RFAILED;
  M blk;
  Action action = 0;
  S16 ret = unpackMngmt(*pst, msg.get(), &blk, &action);
  if (ret != ROK) return ret;
  msg.reset();
  return func(pst, action, &blk);
}

// Traces: func(pst, blk, rest) with the traced bytes, which func owns.
template <typename M>
S16 unpackCallTrc(S16 (*func)(Pst*, M*, Buffer*), Pst* pst, Buffer* mBuf) {
  BufferPtr msg(mBuf);
  if (func == nullptr || pst == nullptr || !msg) return RFAILED;
  M blk;
  S16 ret = unpackMngmt(*pst, msg.get(), &blk, nullptr);
  if (ret != ROK) return ret;
  return func(pst, &blk, msg.release());
}

}  // namespace mgkit

// Defines the C packers and unpackers of one layer's management interface:
// L is the interface (Lhi, Lmg), M its block, E the prefix of its events.
#define MGKIT_MNGMT_PACKERS(L, M, E)                                                                   \
  extern "C" {                                                                                         \
  S16 cmPk##L##CfgReq(Pst* pst, M* b) { return mgkit::packMngmt(pst, E##CFGREQ, b, nullptr); }         \
  S16 cmPk##L##StsReq(Pst* pst, Action a, M* b) { return mgkit::packMngmt(pst, E##STSREQ, b, &a); }    \
  S16 cmPk##L##CntrlReq(Pst* pst, M* b) { return mgkit::packMngmt(pst, E##CNTRLREQ, b, nullptr); }     \
  S16 cmPk##L##StaReq(Pst* pst, M* b) { return mgkit::packMngmt(pst, E##STAREQ, b, nullptr); }         \
  S16 cmPk##L##CfgCfm(Pst* pst, M* b) { return mgkit::packMngmt(pst, E##CFGCFM, b, nullptr); }         \
  S16 cmPk##L##StsCfm(Pst* pst, M* b) { return mgkit::packMngmt(pst, E##STSCFM, b, nullptr); }         \
  S16 cmPk##L##CntrlCfm(Pst* pst, M* b) { return mgkit::packMngmt(pst, E##CNTRLCFM, b, nullptr); }     \
  S16 cmPk##L##StaCfm(Pst* pst, M* b) { return mgkit::packMngmt(pst, E##STACFM, b, nullptr); }         \
  S16 cmPk##L##StaInd(Pst* pst, M* b) { return mgkit::packMngmt(pst, E##STAIND, b, nullptr); }         \
  S16 cmPk##L##TrcInd(Pst* pst, M* b, Buffer* traced) {                                                \
    return mgkit::packMngmt(pst, E##TRCIND, b, nullptr, traced);                                       \
  }                                                                                                    \
  S16 cmUnpk##L##CfgReq(L##CfgReq f, Pst* pst, Buffer* m) { return mgkit::unpackCall(f, pst, m); }     \
  S16 cmUnpk##L##StsReq(L##StsReq f, Pst* pst, Buffer* m) { return mgkit::unpackCallSts(f, pst, m); }  \
  S16 cmUnpk##L##CntrlReq(L##CntrlReq f, Pst* pst, Buffer* m) { return mgkit::unpackCall(f, pst, m); } \
  S16 cmUnpk##L##StaReq(L##StaReq f, Pst* pst, Buffer* m) { return mgkit::unpackCall(f, pst, m); }     \
  S16 cmUnpk##L##CfgCfm(L##CfgCfm f, Pst* pst, Buffer* m) { return mgkit::unpackCall(f, pst, m); }     \
  S16 cmUnpk##L##StsCfm(L##StsCfm f, Pst* pst, Buffer* m) { return mgkit::unpackCall(f, pst, m); }     \
  S16 cmUnpk##L##CntrlCfm(L##CntrlCfm f, Pst* pst, Buffer* m) { return mgkit::unpackCall(f, pst, m); } \
  S16 cmUnpk##L##StaCfm(L##StaCfm f, Pst* pst, Buffer* m) { return mgkit::unpackCall(f, pst, m); }     \
  S16 cmUnpk##L##StaInd(L##StaInd f, Pst* pst, Buffer* m) { return mgkit::unpackCall(f, pst, m); }     \
  S16 cmUnpk##L##TrcInd(L##TrcInd f, Pst* pst, Buffer* m) { return mgkit::unpackCallTrc(f, pst, m); }  \
  }
