// The module link: instance, connection and session of one module opened in
// that order and closed in the reverse one, with the library's fixed
// instance parameters.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "octvc1/octvc1_pkt_api_link.h"
#include "pkt_api_console.h"
#include "pkt_api_link_parms.h"

namespace octvc1 {

// Brings up the instance, connection and session of one module and takes them down again.
// OctVocSamplesOpenPktApiSession runs OpenSteps, which stores each handle in the caller's record
// as soon as its step succeeds; OctVocSamplesClosePktApiSession walks the handles backwards and
// clears each one. The non-null handles thus tell how far an open got, and the ordinary close can
// undo a partial one. The instance is sized for a single connection and a single session, so each
// link needs its own record.
tOCTVC1_PKT_API_INST_INIT_PARMS LinkInstParms(const tOCT_UINT8 local_mac[6]) {
  tOCTVC1_PKT_API_INST_INIT_PARMS p{};
  p.ulMaxConnection = 1;
  p.ulMaxSession = 1;
  p.ulMaxSyncCmd = 8;
  p.ulMaxPendingRsp = 8;
  p.ulMaxPendingEvt = 8;
  p.ulMaxPendingData = 8;
  p.ulCmdTimeoutMs = 5000;
  p.usSessionInstanceStart = 0;
  std::memcpy(p.abyLocalMac, local_mac, 6);
  p.ulCmdFlagsProcessingEnableFlag = 1;
  p.ulLongCmdTimeoutMs = 300000;
  p.ulNoResponseCmdTimeoutMs = 500;
  return p;  // no contexts, all transport functions null: raw Ethernet
}

}  // namespace octvc1

namespace {

// An address equal to g_abyNullMacAddr means that the caller gave none and the console has to ask.
bool IsNullMac(const tOCT_UINT8 mac[6]) { return std::memcmp(mac, g_abyNullMacAddr, 6) == 0; }

bool IsEmpty(const tOCTVOCSAMPLES_PKT_API_INFO* info) {
  return info->pPktApiInst == nullptr && info->pPktApiCnct == nullptr && info->pPktApiSess == nullptr;
}

// The handle goes into the record only on success, so a failed step leaves null there and the
// close skips it.
tOCT_UINT32 OpenPktApiCnct(tOCTVOCSAMPLES_PKT_API_INFO* info, const tOCT_UINT8 remote_mac[6]) {
  tOCTVC1_PKT_API_CNCT_OPEN_PARMS p{};
  std::memcpy(p.abyRemoteMac, remote_mac, 6);
  tOCT_UINT32 rc = OctVc1PktApiCnctOpen(info->pPktApiInst, &p);
  if (rc == 0) info->pPktApiCnct = p.pConnection;
  return rc;
}

tOCT_UINT32 OpenPktApiSess(tOCTVOCSAMPLES_PKT_API_INFO* info) {
  tOCTVC1_PKT_API_SESS_OPEN_PARMS p{};
  p.ulControlProcessFifoId = 0;
  tOCT_UINT32 rc = OctVc1PktApiSessOpen(info->pPktApiCnct, &p);
  if (rc == 0) info->pPktApiSess = p.pSession;
  return rc;
}

// The order is forced: the instance is built with the local MAC, and discovering a remote MAC
// needs a running instance. Addresses chosen on the console are written into the caller's arrays,
// so the caller can read back what was picked.
tOCT_UINT32 OpenSteps(tOCTVOCSAMPLES_PKT_API_INFO* info, tOCT_UINT8 local_mac[6], tOCT_UINT8 remote_mac[6]) {
  tOCT_UINT32 rc = 0;
  if (IsNullMac(local_mac) && (rc = octvc1::SelectLocalMacAddr(stdin, stdout, local_mac)) != 0) return rc;
  if ((rc = InitializePktApiInst(info, local_mac)) != 0) return rc;
  if (IsNullMac(remote_mac) &&
      (rc = octvc1::SelectRemoteMacAddr(stdin, stdout, info->pPktApiInst, remote_mac)) != 0)
    return rc;
  if ((rc = OpenPktApiCnct(info, remote_mac)) != 0) return rc;
  return OpenPktApiSess(info);
}

}  // namespace

extern "C" {

const tOCT_UINT8 g_abyNullMacAddr[6] = {0, 0, 0, 0, 0, 0};

tOCT_UINT32 InitializePktApiInst(tOCTVOCSAMPLES_PKT_API_INFO* f_pPktApiInfo,
                                 const tOCT_UINT8 f_abyLocalMacAddr[6]) {
  if (f_pPktApiInfo == nullptr || f_abyLocalMacAddr == nullptr) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  if (f_pPktApiInfo->pPktApiInst != nullptr)
    return cOCTVC1_PKT_API_RC_BAD_PARAM;  // would lose a live instance
  tOCTVC1_PKT_API_INST_INIT_PARMS parms = octvc1::LinkInstParms(f_abyLocalMacAddr);
  // The required size is computed from the same parameters that the initialisation gets below.
  // Keep the two calls on one parameter set, or the block may not fit what is laid out in it.
  tOCTVC1_PKT_API_INST_GET_SIZE_PARMS size{&parms, 0};
  tOCT_UINT32 rc = OctVc1PktApiInstGetSize(&size);
  if (rc != 0) return rc;
  // The record owns this block until the close frees it (C callers hold it
  // as a plain pointer).
  void* block = std::calloc(1, size.ulRequiredSize);
  if (block == nullptr) return cOCTVC1_PKT_API_RC_OS_ERROR;
  auto inst = static_cast<tPOCTVC1_PKT_API_INST>(block);
  rc = OctVc1PktApiInstInit(inst, &parms);
  if (rc != 0) {
    std::free(block);
    f_pPktApiInfo->pPktApiInst = nullptr;
    return rc;
  }
  // Stored only once initialised, since the close terminates whatever instance it finds in the
  // record.
  f_pPktApiInfo->pPktApiInst = inst;
  return 0;
}

tOCT_UINT32 OctVocSamplesOpenPktApiSession(tOCTVOCSAMPLES_PKT_API_INFO* f_pPktApiInfo,
                                           tOCT_UINT8 f_abyLocalMacAddr[6],
                                           tOCT_UINT8 f_abyRemoteMacAddr[6]) {
  if (f_pPktApiInfo == nullptr || f_abyLocalMacAddr == nullptr || f_abyRemoteMacAddr == nullptr)
    return cOCTVC1_PKT_API_RC_BAD_PARAM;
  // Opening over live handles would lose them, with the instance's memory
  // and its socket; the record is left as it is.
  if (!IsEmpty(f_pPktApiInfo)) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  tOCT_UINT32 rc = OpenSteps(f_pPktApiInfo, f_abyLocalMacAddr, f_abyRemoteMacAddr);
  // The close copes with a partly filled record; its own result is dropped so that the caller sees
  // why the open failed.
  if (rc != 0) OctVocSamplesClosePktApiSession(f_pPktApiInfo);  // the first failure is the one reported
  return rc;
}

// Each handle is cleared only after its close succeeded. A failing step returns at once with its
// handle and those below it still set, so calling again resumes at that step, and closing an empty
// record returns 0.
tOCT_UINT32 OctVocSamplesClosePktApiSession(tOCTVOCSAMPLES_PKT_API_INFO* f_pPktApiInfo) {
  if (f_pPktApiInfo == nullptr) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  tOCT_UINT32 rc = 0;
  if (f_pPktApiInfo->pPktApiSess != nullptr) {
    tOCTVC1_PKT_API_SESS_CLOSE_PARMS p{0};
    if ((rc = OctVc1PktApiSessClose(f_pPktApiInfo->pPktApiSess, &p)) != 0) return rc;
    f_pPktApiInfo->pPktApiSess = nullptr;
  }
  if (f_pPktApiInfo->pPktApiCnct != nullptr) {
    tOCTVC1_PKT_API_CNCT_CLOSE_PARMS p{0};
    if ((rc = OctVc1PktApiCnctClose(f_pPktApiInfo->pPktApiCnct, &p)) != 0) return rc;
    f_pPktApiInfo->pPktApiCnct = nullptr;
  }
  if (f_pPktApiInfo->pPktApiInst != nullptr) {
    tOCTVC1_PKT_API_INST_TERM_PARMS p{0};
    if ((rc = OctVc1PktApiInstTerm(f_pPktApiInfo->pPktApiInst, &p)) != 0) return rc;
    // The instance lives inside this block, so it can be freed only after its termination has
    // succeeded.
    std::free(f_pPktApiInfo->pPktApiInst);
    f_pPktApiInfo->pPktApiInst = nullptr;
  }
  return 0;
}

}  // extern "C"
