// Packing of the H.248 primitives of the user interface.
#include <optional>

#include "mgkit/mgt_mgco.h"
#include "packing/mgt_pack.h"
#include "records/mgco_carry.h"

using mgkit::packAndPost;
using mgkit::unpackAndCall;

namespace {

// Says who frees a structure. With never, it stays with the side that passed it in; with
// onSuccess, it changes hands on ROK and stays with the caller on any other result. The packer and
// unpacker of a primitive must be given the same value.
enum class Taken { never, onSuccess };

// Packs a copy of obj with the SAP id and posts it; a taken primitive's
// obj is freed once the message is posted.
template <typename T>
S16 packStructure(Pst* pst, Event event, S16 sapId, T* obj, Taken taken) {
  if (obj == nullptr) return RFAILED;
  S16 ret = packAndPost(pst, event, [&](Buffer* m) {
    S16 r = mgkit::packCopy(m, obj);
    // The SAP id goes in after the structure, so the receiver reads it first.
    return r == ROK ? SPkS16(sapId, m) : r;
  });
  // The message holds a copy, so the original can go once the post succeeded. The delete is
  // compiled only for types whose Carry sets event; for others obj is left alone even with
  // onSuccess.
  if constexpr (mgkit::Carry<T>::event) {
    if (ret == ROK && taken == Taken::onSuccess) mgkit::Carry<T>::del(obj);
  }
  return ret;
}

// Takes the SAP id and the carried copy (rebuilt in rebuildIn when given),
// releases the message and calls func; the structure is freed afterwards
// unless a taken primitive's handler returned ROK.
template <typename T, typename Fn>
S16 unpackStructure(Fn func, Pst* pst, Buffer* mBuf, Taken taken, std::optional<Mem> rebuildIn,
                    Size blkSize) {
  S16 sapId = 0;
  T* given = nullptr;
  auto read = [&](Buffer* m) -> S16 {
    S16 r = SUnpkS16(&sapId, m);
    T* carried = nullptr;
    if (r == ROK) r = mgkit::unpackCopy(m, &carried);
    // Without a rebuild the carried copy itself goes to the handler.
    if (r != ROK || !rebuildIn) {
      given = carried;
      return r;
    }
    // The rebuilt copy lives in the memory the receiver named, with MGT_MAXBLKSIZE standing in for
    // a block size of 0. The carried copy is freed whether or not the rebuild worked.
    given = mgkit::deepCopy(carried, *rebuildIn, blkSize != 0 ? blkSize : MGT_MAXBLKSIZE);
    mgkit::freeCopy(carried);
    return given != nullptr ? ROK : RFAILED;
  };
  auto call = [&] {
    S16 r = func != nullptr ? func(pst, sapId, given) : RFAILED;
    // A null func counts as a refusal, so the structure is freed then too. After ROK on a taken
    // primitive the handler owns it and must free it.
    if (taken == Taken::never || r != ROK) mgkit::freeCopy(given);
    return r;
  };
  return unpackAndCall(pst, mBuf, read, call);
}

// An indication is rebuilt in every case: a null sMem means region 0 and pool 0, not that the
// rebuild is skipped.
template <typename T, typename Fn>
S16 unpackIndication(Fn func, Pst* pst, Buffer* mBuf, Taken taken, Mem* sMem, Size blkSize) {
  return unpackStructure<T>(func, pst, mBuf, taken, sMem != nullptr ? *sMem : Mem{0, 0}, blkSize);
}

// Plain records travel as their bytes, with the SAP id.
template <typename T>
S16 packRecord(Pst* pst, Event event, S16 sapId, const T* rec) {
  if (rec == nullptr) return RFAILED;
  return packAndPost(pst, event, [&](Buffer* m) {
    // Copying raw bytes suits only records without pointers, and both ends must agree on the
    // record's layout.
    S16 r = mgkit::packBytes(m, *rec);
    return r == ROK ? SPkS16(sapId, m) : r;
  });
}

// T has to be named by the caller, since no argument reveals it. The handler gets a pointer to a
// local record, so it must copy whatever it wants to keep after it returns.
template <typename T, typename Fn>
S16 unpackRecord(Fn func, Pst* pst, Buffer* mBuf) {
  S16 sapId = 0;
  T rec{};
  return unpackAndCall(
      pst, mBuf,
      [&](Buffer* m) {
        S16 r = SUnpkS16(&sapId, m);
        return r == ROK ? mgkit::unpackBytes(m, rec) : r;
      },
      [&] { return func != nullptr ? func(pst, sapId, &rec) : RFAILED; });
}

// A confirm: the record, a reason and the SAP id.
template <typename T>
S16 packConfirm(Pst* pst, Event event, S16 sapId, const T* rec, Reason reason) {
  if (rec == nullptr) return RFAILED;
  return packAndPost(pst, event, [&](Buffer* m) {
    // Packed as record, reason, SAP id, and read back as SAP id, reason, record. Reason and SAP id
    // are both packed as S16, so swapping them on one side would still compile.
    S16 r = mgkit::packBytes(m, *rec);
    if (r == ROK) r = SPkS16(reason, m);
    return r == ROK ? SPkS16(sapId, m) : r;
  });
}

// As with unpackRecord, the record handed to func lives only for the length of the call.
template <typename T, typename Fn>
S16 unpackConfirm(Fn func, Pst* pst, Buffer* mBuf) {
  S16 sapId = 0;
  Reason reason = 0;
  T rec{};
  return unpackAndCall(
      pst, mBuf,
      [&](Buffer* m) {
        S16 r = SUnpkS16(&sapId, m);
        if (r == ROK) r = SUnpkS16(&reason, m);
        return r == ROK ? mgkit::unpackBytes(m, rec) : r;
      },
      [&] { return func != nullptr ? func(pst, sapId, &rec, reason) : RFAILED; });
}

}  // namespace

extern "C" {

// ---- down ----

S16 cmPkMgtMgcoTxnReq(Pst* pst, SpId spId, MgMgcoMsg* msg) {
  // After ROK msg has been handed over and must not be used again; after a failure it is still the
  // caller's to free or resend.
  return packStructure(pst, EVTMGTMGCOTXNREQ, spId, msg, Taken::onSuccess);
}
S16 cmPkMgtMgcoErrReq(Pst* pst, SpId spId, MgMgcoInd* err) {
  return packStructure(pst, EVTMGTMGCOERRREQ, spId, err, Taken::onSuccess);
}
S16 cmPkMgtMgcoCmdReq(Pst* pst, SpId spId, MgMgcoCommand* cmd) {
  // The command stays with the caller whatever the result, so the caller frees it even after ROK.
  return packStructure(pst, EVTMGTMGCOCMDREQ, spId, cmd, Taken::never);
}
S16 cmPkMgtMgcoUpdCtxtReq(Pst* pst, SpId spId, MgMgcoUpdateCntxt* upd) {
  // As a request the update stays with the caller, while the same structure sent up by
  // cmPkMgtMgcoUpdCtxtInd is handed over on ROK.
  return packStructure(pst, EVTMGTMGCOUPDCNTXTREQ, spId, upd, Taken::never);
}
S16 cmPkMgtMgcoAxnReq(Pst* pst, SpId spId, MgMgcoCtxt* ctxt) {
  return packStructure(pst, EVTMGTMGCOAXNREQ, spId, ctxt, Taken::never);
}
S16 cmPkMgtCntrlReq(Pst* pst, SpId spId, MgMgtCntrl* cntrl) {
  return packRecord(pst, EVTMGTCNTRLREQ, spId, cntrl);
}
S16 cmPkMgtAuditReq(Pst* pst, SpId spId, MgMgtAudit* audit) {
  return packRecord(pst, EVTMGTAUDREQ, spId, audit);
}

S16 cmUnpkMgtMgcoTxnReq(MgtMgcoTxnReq func, Pst* pst, Buffer* mBuf) {
  // Requests pass no memory to rebuild in, so the handler gets the carried copy and owns it once
  // it returns ROK.
  return unpackStructure<MgMgcoMsg>(func, pst, mBuf, Taken::onSuccess, std::nullopt, 0);
}
S16 cmUnpkMgtMgcoErrReq(MgtMgcoErrReq func, Pst* pst, Buffer* mBuf) {
  return unpackStructure<MgMgcoInd>(func, pst, mBuf, Taken::onSuccess, std::nullopt, 0);
}
S16 cmUnpkMgtMgcoCmdReq(MgtMgcoCmdReq func, Pst* pst, Buffer* mBuf) {
  // The command is freed as soon as the handler returns, even with ROK, so the handler may not
  // keep the pointer.
  return unpackStructure<MgMgcoCommand>(func, pst, mBuf, Taken::never, std::nullopt, 0);
}
S16 cmUnpkMgtMgcoUpdCtxtReq(MgtMgcoUpdCtxtReq func, Pst* pst, Buffer* mBuf) {
  return unpackStructure<MgMgcoUpdateCntxt>(func, pst, mBuf, Taken::never, std::nullopt, 0);
}
S16 cmUnpkMgtMgcoAxnReq(MgtMgcoAxnReq func, Pst* pst, Buffer* mBuf) {
  return unpackStructure<MgMgcoCtxt>(func, pst, mBuf, Taken::never, std::nullopt, 0);
}
S16 cmUnpkMgtCntrlReq(MgtCntrlReq func, Pst* pst, Buffer* mBuf) {
  return unpackRecord<MgMgtCntrl>(func, pst, mBuf);
}
S16 cmUnpkMgtAuditReq(MgtAuditReq func, Pst* pst, Buffer* mBuf) {
  return unpackRecord<MgMgtAudit>(func, pst, mBuf);
}

// ---- up ----

S16 cmPkMgtMgcoTxnInd(Pst* pst, SuId suId, MgMgcoMsg* msg) {
  return packStructure(pst, EVTMGTMGCOTXNIND, suId, msg, Taken::onSuccess);
}
S16 cmPkMgtMgcoTxnStaInd(Pst* pst, SuId suId, MgMgcoInd* ind) {
  return packStructure(pst, EVTMGTMGCOTXNSTAIND, suId, ind, Taken::onSuccess);
}
S16 cmPkMgtMgcoUpdCtxtInd(Pst* pst, SuId suId, MgMgcoUpdateCntxt* upd) {
  return packStructure(pst, EVTMGTMGCOUPDCNTXTIND, suId, upd, Taken::onSuccess);
}
S16 cmPkMgtMgcoCmdInd(Pst* pst, SuId suId, MgMgcoCommand* cmd) {
  return packStructure(pst, EVTMGTMGCOCMDIND, suId, cmd, Taken::never);
}
S16 cmPkMgtStaInd(Pst* pst, SuId suId, MgMgtSta* sta) { return packRecord(pst, EVTMGTSTAIND, suId, sta); }
S16 cmPkMgtCntrlCfm(Pst* pst, SuId suId, MgMgtCntrl* cntrl, Reason reason) {
  return packConfirm(pst, EVTMGTCNTRLCFM, suId, cntrl, reason);
}
S16 cmPkMgtAuditCfm(Pst* pst, SuId suId, MgMgtAudit* audit, Reason reason) {
  return packConfirm(pst, EVTMGTAUDCFM, suId, audit, reason);
}

S16 cmUnpkMgtMgcoTxnInd(MgtMgcoTxnInd func, Pst* pst, Buffer* mBuf, Mem* sMem, Size maxBlkSize) {
  // The receiver chooses where the message is rebuilt; the handler owns the rebuilt copy after
  // returning ROK.
  return unpackIndication<MgMgcoMsg>(func, pst, mBuf, Taken::onSuccess, sMem, maxBlkSize);
}
S16 cmUnpkMgtMgcoTxnStaInd(MgtMgcoTxnStaInd func, Pst* pst, Buffer* mBuf, Mem* sMem, Size maxBlkSize) {
  return unpackIndication<MgMgcoInd>(func, pst, mBuf, Taken::onSuccess, sMem, maxBlkSize);
}
S16 cmUnpkMgtMgcoUpdCtxtInd(MgtMgcoUpdCtxtInd func, Pst* pst, Buffer* mBuf, Mem* sMem, Size maxBlkSize) {
  return unpackIndication<MgMgcoUpdateCntxt>(func, pst, mBuf, Taken::onSuccess, sMem, maxBlkSize);
}
S16 cmUnpkMgtMgcoCmdInd(MgtMgcoCmdInd func, Pst* pst, Buffer* mBuf, Mem* sMem, Size maxBlkSize) {
  // Rebuilt in the receiver's memory like the other indications, yet freed when the handler
  // returns, whatever its result.
  return unpackIndication<MgMgcoCommand>(func, pst, mBuf, Taken::never, sMem, maxBlkSize);
}
S16 cmUnpkMgtStaInd(MgtStaInd func, Pst* pst, Buffer* mBuf) {
  return unpackRecord<MgMgtSta>(func, pst, mBuf);
}
S16 cmUnpkMgtCntrlCfm(MgtCntrlCfm func, Pst* pst, Buffer* mBuf) {
  return unpackConfirm<MgMgtCntrl>(func, pst, mBuf);
}
S16 cmUnpkMgtAuditCfm(MgtAuditCfm func, Pst* pst, Buffer* mBuf) {
  return unpackConfirm<MgMgtAudit>(func, pst, mBuf);
}

}  // extern "C"
