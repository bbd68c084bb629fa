// Instance information, statistics, accessors, the local-MAC and version
// queries.
#include <cstdio>
#include <cstring>

#include "inst_lock.h"
#include "octtransapi_eth.h"
#include "octvc1/octvc1_pkt_api.h"

using namespace octvc1;

namespace {
// Copies out facts about an instance or the host without taking the instance lock. The information
// and statistics calls check the handle, then hold an InstEntry so that termination waits for them
// to leave. The helper accessors check the handle only, so their caller must keep the instance
// alive. The MAC and version queries need no instance.
constexpr tOCT_UINT32 kApiVersionId = 0x02081801u;
constexpr int kApiVersion[4] = {1, 2, 3, 1};
}  // namespace

extern "C" {

// The fields copied are constant while the instance lives: no lock, so a
// receiver waiting without limit cannot hold this call up.
tOCT_UINT32 OctVc1PktApiInstInfo(tPOCTVC1_PKT_API_INST f_pInstance,
                                 tPOCTVC1_PKT_API_INST_INFO_PARMS f_pParms) {
  // The handle test must come first, because the InstEntry constructor already reads the instance.
  if (!IsInst(f_pInstance) || f_pParms == nullptr) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  InstEntry entry(f_pInstance);
  if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
  std::memcpy(f_pParms->abyLocalMac, f_pInstance->abyLocalMac, 6);
  f_pParms->pTransportLocalContext = f_pInstance->pTransportLocalContext;
  f_pParms->pTransportContext = f_pInstance->pTransportContext;
  return 0;
}

// Counters are atomic; clearing needs no lock.
tOCT_UINT32 OctVc1PktApiInstStats(tPOCTVC1_PKT_API_INST f_pInstance,
                                  tOCTVC1_PKT_API_INST_STATS_PARMS* f_pParms) {
  if (!IsInst(f_pInstance) || f_pParms == nullptr) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  InstEntry entry(f_pInstance);
  if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
  f_pInstance->Stats.CopyTo(f_pParms, kInstStatFields);
  // Runs after the copy, so the caller receives the counts before they are reset. Only the value 1
  // clears, starting at kFirstCleared.
  if (f_pParms->fClear == 1) f_pInstance->Stats.ClearFrom(inst_stat::kFirstCleared);
  return 0;
}

tPOCTVC1_PKT_API_INST OctVc1PktApiHelperSessGetInst(tPOCTVC1_PKT_API_SESS f_pSession) {
  // Follows the back pointers that InitCnct filled in, from session to connection to instance.
  return IsSess(f_pSession) ? f_pSession->pCnct->pInst : nullptr;
}

tPOCTVC1_PKT_API_CNCT OctVc1PktApiHelperSessGetCnct(tPOCTVC1_PKT_API_SESS f_pSession) {
  return IsSess(f_pSession) ? f_pSession->pCnct : nullptr;
}

tPOCT_VOID OctVc1PktApiHelperInstGetOsContext(tPOCTVC1_PKT_API_INST f_pInstance) {
  return IsInst(f_pInstance) ? f_pInstance->pOsContext : nullptr;
}

tOCT_UINT32 OctVc1PktApiGetLocalMacAddr(tOCTVC1_PKT_API_SYSTEM_GET_MAC_ADDR_PARMS* f_pParms) {
  if (f_pParms == nullptr) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  tOCTDEV_MAC_ADDRESS mac{};
  // On failure the caller's MAC field keeps its old content, as the copy is made only after
  // success.
  if (OctTransApiEthGetLocalMac(f_pParms->pTransportContext, f_pParms->ulAdaptorIndex, &mac) != 0)
    return cOCTVC1_PKT_API_RC_LOCAL_MAC_INDEX_NOT_FOUND;
  std::memcpy(f_pParms->abyLocalMac, mac.abyMacAddress, 6);
  return 0;
}

tOCT_UINT32 OctVc1PktApiGetVersion(tPOCTVC1_PKT_API_GET_VERSION_PARMS f_pParms) {
  if (f_pParms == nullptr) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  f_pParms->ulApiVersionId = kApiVersionId;
  std::snprintf(f_pParms->szApiVersion, sizeof f_pParms->szApiVersion, "%02d.%02d.%02d.%02d", kApiVersion[0],
                kApiVersion[1], kApiVersion[2], kApiVersion[3]);
  return 0;
}

}  // extern "C"
