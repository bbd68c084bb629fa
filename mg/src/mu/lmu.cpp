// Packing and unpacking of the user layer's management messages.
#include <cstdio>

#include "mgkit/ss_task.h"
#include "mgkit/ss_util.h"
#include "mu/lmu_fields.h"
#include "mu/lmu_pack.h"
#include "zlq_mg/zlq_mg.h"

using zlq::lmu::Packer;
using zlq::lmu::Unpacker;

namespace {

using Fields = S16 (*)(MuMngmt& blk, Buffer* mBuf);

// The kit's SLogError takes a non-const text pointer, hence the cast.
Txt* fileName() { return const_cast<Txt*>(__FILE_NAME__); }

// Releases the message, which was never posted, and logs under the post's source, since the
// packing side is the sender. The kit's error code goes back to the caller unchanged.
S16 packingFailure(const Pst& pst, Buffer* mBuf, S16 ret, int line) {
  SPutMsg(mBuf);
  SLogError(pst.srcEnt, pst.srcInst, pst.srcProcId, fileName(), line, ERRCLS_ADD_RES, 0,
            static_cast<ErrVal>(ret), const_cast<Txt*>("Packing failure"));
  return ret;
}

// Logs under the post's destination, because the receiver is the one unpacking. It also releases
// the message, so callers must not do so again.
S16 unpackingFailure(const Pst& pst, Buffer* mBuf, S16 ret, int line) {
  SPutMsg(mBuf);
  SLogError(pst.dstEnt, pst.dstInst, pst.dstProcId, fileName(), line, ERRCLS_DEBUG, 0,
            static_cast<ErrVal>(ret), const_cast<Txt*>("Unpacking failure"));
  return ret;
}

// ---- element fields, packed in this order and unpacked in the reverse ----

S16 packNothing(MuMngmt&, Buffer*) { return ROK; }

// Each field goes in front of the earlier ones, so nmbSap, packed first, is read last. A field
// added here must be added at the mirrored place in unpackGenCfg, or every field after it is
// misread.
S16 packGenCfg(MuMngmt& blk, Buffer* mBuf) {
  const MuGenCfg& c = blk.t.cfg;
  return Packer(mBuf)
      .u16(c.nmbSap)
      .u8(c.sm.selector)
      .u8(c.sm.region)
      .u8(c.sm.pool)
      .u8(c.sm.prior)
      .u8(c.sm.route)
      .u16(c.sm.dstProcId)
      .u8(c.sm.dstEnt)
      .u8(c.sm.dstInst)
      .result();
}

S16 unpackGenCfg(MuMngmt& blk, Buffer* mBuf) {
  MuGenCfg& c = blk.t.cfg;
  return Unpacker(mBuf)
      .u8(c.sm.dstInst)
      .u8(c.sm.dstEnt)
      .u16(c.sm.dstProcId)
      .u8(c.sm.route)
      .u8(c.sm.prior)
      .u8(c.sm.pool)
      .u8(c.sm.region)
      .u8(c.sm.selector)
      .u16(c.nmbSap)
      .result();
}

// The field order lives in the two SAP functions below, which are also callable from outside this
// file.
S16 packSapCfg(MuMngmt& blk, Buffer* mBuf) { return cmPkMuSAPCfg(&blk.t.sapCfg, mBuf); }
S16 unpackSapCfg(MuMngmt& blk, Buffer* mBuf) { return cmUnpkMuSapCfg(&blk.t.sapCfg, mBuf); }

S16 packCntrl(MuMngmt& blk, Buffer* mBuf) {
  const MuCntrl& c = blk.t.cntrl;
  return Packer(mBuf).u8(c.action).u8(c.subAction).u8(c.status).result();
}

S16 unpackCntrl(MuMngmt& blk, Buffer* mBuf) {
  MuCntrl& c = blk.t.cntrl;
  return Unpacker(mBuf).u8(c.status).u8(c.subAction).u8(c.action).result();
}

// A confirm carries just the status besides its header; the other parts of the block are not sent.
S16 packCfm(MuMngmt& blk, Buffer* mBuf) { return Packer(mBuf).status(blk.cfm).result(); }
S16 unpackCfm(MuMngmt& blk, Buffer* mBuf) { return Unpacker(mBuf).status(blk.cfm).result(); }

// ---- whole messages ----

// Builds the message of blk (element fields, then the header), sets the
// post's event and posts it; logPost also logs the post first.
S16 packAndPost(Pst* pst, MuMngmt* blk, Event event, Fields fields, bool logPost) {
  // A null block returns before fields is called, which cmPkLmuCfgReq relies on when it passes a
  // null fields for a null cfg.
  if (pst == nullptr || blk == nullptr) return RFAILED;
  Buffer* mBuf = nullptr;
  if (SGetMsg(pst->region, pst->pool, &mBuf) != ROK) return RFAILED;
  S16 ret = fields(*blk, mBuf);
  // The header is packed last so that it lies in front: the receiver must read it first to learn
  // which element fields follow.
  if (ret == ROK) ret = Packer(mBuf).header(blk->hdr).result();
  if (ret != ROK) return packingFailure(*pst, mBuf, ret, __LINE__);
  // The caller's post is changed only once packing has succeeded.
  pst->event = event;
  if (logPost) {
    ZLQ_LOG(ZLQ_LOGLEVEL_INFO,
            "pst->src (ProcId[0x%x], Ent[0x%x], Inst[0x%x]) dst (ProcId[0x%x], Ent[0x%x], "
            "Inst[0x%x]) \n",
            pst->srcProcId, pst->srcEnt, pst->srcInst, pst->dstProcId, pst->dstEnt, pst->dstInst);
  }
  // The message is not touched after this call, whatever the result; the kit's result is the
  // caller's.
  return SPstTsk(pst, mBuf);
}

// One switch serves both directions, which keeps each packer paired with its unpacker. Null means
// an element without fields here: the sender then posts a bare header, while the receiver drops
// the message.
Fields cfgFields(S16 elmnt, bool pack) {
  switch (elmnt) {
    case STGEN:
      return pack ? packGenCfg : unpackGenCfg;
    case STSSAP:
      return pack ? packSapCfg : unpackSapCfg;
    default:
      return nullptr;
  }
}

// Reads the header into a zeroed block, then what fieldsOf(header) names,
// releases the message and calls the handler. A null fieldsOf result drops
// the message silently.
template <typename Handler, typename FieldsOf>
S16 unpackAndCall(Handler func, Pst* pst, Buffer* mBuf, FieldsOf fieldsOf, bool handlerResult) {
  if (pst == nullptr || mBuf == nullptr) {
    SPutMsg(mBuf);
    return RFAILED;
  }
  // Zeroed so that the handler sees zeros in whatever the message did not carry.
  MuMngmt blk{};
  S16 ret = Unpacker(mBuf).header(blk.hdr).result();
  if (ret != ROK) return unpackingFailure(*pst, mBuf, ret, __LINE__);
  Fields fields = fieldsOf(blk.hdr);
  if (fields == nullptr) {
    SPutMsg(mBuf);
    return RFAILED;
  }
  ret = fields(blk, mBuf);
  if (ret != ROK) return unpackingFailure(*pst, mBuf, ret, __LINE__);
  // Released before the handler is looked at, so a null handler leaks nothing. The handler works
  // on blk alone, a local, so its pointer is valid only during the call.
  SPutMsg(mBuf);
  if (func == nullptr) return RFAILED;
  S16 handled = func(pst, &blk);
  // Only the configuration request passes the handler's own result on; the others report ROK once
  // the handler has run.
  return handlerResult ? handled : ROK;
}

// For messages whose fields do not depend on the element: the header is still unpacked, but the
// choice ignores it.
template <typename Handler>
S16 unpackFixed(Handler func, Pst* pst, Buffer* mBuf, Fields fields) {
  return unpackAndCall(
      func, pst, mBuf, [fields](const Header&) { return fields; }, false);
}

}  // namespace

extern "C" {

// selector is packed last and so lies first among the SAP fields. cmUnpkMuSapCfg reads in exactly
// the reverse order, and the two must change together.
S16 cmPkMuSAPCfg(MuSAP_t* sap, Buffer* mBuf) {
  if (sap == nullptr) return RFAILED;
  return Packer(mBuf)
      .s16(sap->ssapId)
      .s16(sap->spId)
      .mem(sap->mem)
      .u16(sap->dstProcId)
      .u8(sap->dstEnt)
      .u8(sap->dstInst)
      .u8(sap->dstPrior)
      .u8(sap->dstRoute)
      .u8(sap->selector)
      .result();
}

S16 cmUnpkMuSapCfg(MuSAP_t* sap, Buffer* mBuf) {
  if (sap == nullptr) return RFAILED;
  return Unpacker(mBuf)
      .u8(sap->selector)
      .u8(sap->dstRoute)
      .u8(sap->dstPrior)
      .u8(sap->dstInst)
      .u8(sap->dstEnt)
      .u16(sap->dstProcId)
      .mem(sap->mem)
      .s16(sap->spId)
      .s16(sap->ssapId)
      .result();
}

S16 cmPkLmuCfgReq(Pst* pst, MuMngmt* cfg) {
  // cfg is tested before its header is read. A null cfg keeps fields null and is refused by
  // packAndPost.
  Fields fields = cfg != nullptr ? cfgFields(cfg->hdr.elmId.elmnt, true) : nullptr;
  if (cfg != nullptr && fields == nullptr) {
    std::printf("%s:%s:%d NOT IMPLEMENTED\n", __FILE_NAME__, __func__, __LINE__);
    std::fflush(stdout);
    // The request is still posted, with a header and no element fields. On the other side
    // cfgFields finds no unpacker for the element, so cmUnpkLmuCfgReq drops it and returns RFAILED
    // without calling the handler.
    fields = packNothing;
  }
  return packAndPost(pst, cfg, EVTLMUCFGREQ, fields, false);
}

// Control fields are packed whatever element the header names, unlike in a configuration request.
S16 cmPkLmuCntrlReq(Pst* pst, MuMngmt* cntrl) {
  return packAndPost(pst, cntrl, EVTLMUCNTRLREQ, packCntrl, false);
}

// Both confirms ask packAndPost to log the post's addresses, which the requests do not.
S16 cmPkLmuCfgCfm(Pst* pst, MuMngmt* cfm) { return packAndPost(pst, cfm, EVTLMUCFGCFM, packCfm, true); }

S16 cmPkLmuCntrlCfm(Pst* pst, MuMngmt* cfm) { return packAndPost(pst, cfm, EVTLMUCNTRLCFM, packCfm, true); }

// The element in the header just unpacked selects the field unpacker, and the handler's result
// becomes this function's.
S16 cmUnpkLmuCfgReq(LmuCfgReq func, Pst* pst, Buffer* mBuf) {
  return unpackAndCall(
      func, pst, mBuf, [](const Header& hdr) { return cfgFields(hdr.elmId.elmnt, false); }, true);
}

S16 cmUnpkLmuCntrlReq(LmuCntrlReq func, Pst* pst, Buffer* mBuf) {
  return unpackFixed(func, pst, mBuf, unpackCntrl);
}

S16 cmUnpkLmuCfgCfm(LmuCfgCfm func, Pst* pst, Buffer* mBuf) {
  return unpackFixed(func, pst, mBuf, unpackCfm);
}

S16 cmUnpkLmuCntrlCfm(LmuCntrlCfm func, Pst* pst, Buffer* mBuf) {
  return unpackFixed(func, pst, mBuf, unpackCfm);
}

}  // extern "C"
