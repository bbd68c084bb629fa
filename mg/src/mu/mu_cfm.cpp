// Confirms of the user layer to its manager, always packed to the
// manager's task (the manager's post has selector 0).
#include "mu/mu_layer.h"

namespace {

using LmuSend = S16 (*)(Pst* pst, MuMngmt* cfm);

// The index is the post's selector. With a single entry per table, only selector 0 leads to a
// send.
constexpr LmuSend MuMiLmuCfgCfmMt[] = {cmPkLmuCfgCfm};
constexpr LmuSend MuMiLmuCntrlCfmMt[] = {cmPkLmuCntrlCfm};
constexpr LmuSend MuMiLmuStaCfmMt[] = {cmPkLmuStaCfm};

// N is deduced from the table, so the bound follows when an entry is added. With one entry,
// selector 0 is called and selector 1 returns RFAILED without reading past the table.
template <std::size_t N>
S16 sendBySelector(const LmuSend (&table)[N], Pst* pst, MuMngmt* cfm) {
  if (pst == nullptr || pst->selector >= N) return RFAILED;
  return table[pst->selector](pst, cfm);
}

}  // namespace

extern "C" {

// Builds the confirm in a zeroed local block: the sender comes from muInit, elmId and transId from
// the request's header, so the manager can match it to its request. A null post or header is
// refused before anything is built.
S16 muSendLmCfm(Pst* pst, U8 cfmType, Header* hdr, U16 status, U16 reason, MuSta* sta) {
  if (pst == nullptr || hdr == nullptr) return RFAILED;
  MuMngmt cfm{};
  cfm.hdr.entId.ent = muInit.ent;
  cfm.hdr.entId.inst = muInit.inst;
  cfm.hdr.elmId = hdr->elmId;
  cfm.hdr.transId = hdr->transId;
  cfm.cfm.status = status;
  cfm.cfm.reason = reason;
  switch (cfmType) {
    case TCFG:
      MuMiLmuCfgCfm(pst, &cfm);
      return ROK;
    case TCNTRL:
      MuMiLmuCntrlCfm(pst, &cfm);
      return ROK;
    case TSSTA:
      // Without a status block the confirm still goes out, with the zeroed t.sta.
      if (sta != nullptr) cfm.t.sta = *sta;
      MuMiLmuStaCfm(pst, &cfm);
      return ROK;
    case TSTS:
      return ROK;
    default:
      return RFAILED;
  }
}

S16 MuMiLmuCfgCfm(Pst* pst, MuMngmt* cfm) {
  sendBySelector(MuMiLmuCfgCfmMt, pst, cfm);
  return ROK;
}

S16 MuMiLmuCntrlCfm(Pst* pst, MuMngmt* cfm) {
  sendBySelector(MuMiLmuCntrlCfmMt, pst, cfm);
  return ROK;
}

S16 MuMiLmuStaCfm(Pst* pst, MuMngmt* cfm) {
  sendBySelector(MuMiLmuStaCfmMt, pst, cfm);
  return ROK;
}

S16 MuMiLmuStsCfm(Pst*, Action, MuMngmt*) {
  ZLQ_LOG(ZLQ_LOGLEVEL_CRIT, "Statistics Confirm To SM NOT IMPLEMENTED \n");
  return ROK;
}

S16 MuMiLmuTrcInd(Pst*, MuMngmt*) {
  ZLQ_LOG(ZLQ_LOGLEVEL_CRIT, "Trace Indication  To SM NOT IMPLEMENTED \n");
  return ROK;
}

S16 MuMiLmuStaInd(Pst*, MuMngmt*) {
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "State Indication To SM NOT IMPLEMENTED \n");
  return ROK;
}

}  // extern "C"
