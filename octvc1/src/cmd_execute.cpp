// The synchronous execute: one packet of its own queue, sent, then waited
// for through the receive engine.
#include "inst_lock.h"
#include "octosal.h"
#include "pkt_api_internal.h"

using namespace octvc1;

namespace {

// Runs a command synchronously by borrowing a free packet from one of the synchronous queues,
// sending it on that queue's waiting list and receiving from that queue alone. The response or the
// command's timer completes the packet. The queue index ties the steps together, and the failure
// paths find the packet again by session and transaction id.
tPKTAPI_PKT_INF* TakeSyncPacket(tPKTAPI_INST_INF* inst, uint32_t* queue) {
  for (uint32_t q = kQueueFirstSync; q < inst->ulPktQCnt; ++q) {
    if (tPKTAPI_PKT_INF* pkt = PktApiPktQueueGet(kListFree, &inst->paPktQ[q])) {
      *queue = q;
      return pkt;
    }
  }
  return nullptr;
}

}  // namespace

extern "C" {

tOCT_UINT32 OctVc1PktApiSessCmdExecute(tPOCTVC1_PKT_API_SESS f_pSession,
                                       tOCTVC1_PKT_API_CMD_EXECUTE_PARMS* f_pParms) {
  if (!IsSess(f_pSession) || f_pParms == nullptr || f_pParms->pCmd == nullptr || f_pParms->pRsp == nullptr)
    return cOCTVC1_PKT_API_RC_BAD_PARAM;
  tPKTAPI_INST_INF* inst = f_pSession->pCnct->pInst;
  InstEntry entry(inst);
  if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
  uint32_t queue = 0;
  tPKTAPI_PKT_INF* pkt = TakeSyncPacket(inst, &queue);
  // No synchronous queue has a free packet: the call is refused at once, without waiting for one.
  if (pkt == nullptr) return cOCTVC1_PKT_API_RC_INST_SYNC_TOOMANY;
  tPKTAPI_PKT_Q_INF* q = &inst->paPktQ[queue];
  uint32_t rc =
      PktApiSessCmdSend(f_pSession, f_pParms->ulCmdTimeoutMs, nullptr, f_pParms->pCmd, kListWaiting, 1, pkt);
  if (rc != 0) {
    if (rc == cOCTVC1_PKT_API_RC_BAD_PARAM) {
      PktApiPktQueuePut(kListFree, q, pkt);
    } else if (tPKTAPI_PKT_INF* done =
                   PktApiPktQueueExtract(kListReady, q, pkt->ulSessionId, pkt->ulTransactionId)) {
      PktApiPktQueuePut(kListFree, q, done);  // the timer completed it before the send failed
    }
    return rc;
  }

  tOCTVC1_PKT_API_INST_RECV_PARMS recv{};
  recv.ulTimeoutMs = kNoTimeout;  // the command's own timer ends the wait
  recv.pPayload = f_pParms->pRsp;
  recv.ulMaxPayloadLength = f_pParms->ulMaxRspLength;
  // Naming just this queue keeps the call from taking another command's response.
  rc = PktApiInstRecv(inst, &queue, 1, queue, &recv);
  if (rc != 0) {
    // The wait ended without the packet: give it back wherever it is.
    tPKTAPI_PKT_INF* mine = PktApiPktQueueExtract(kListWaiting, q, pkt->ulSessionId, pkt->ulTransactionId);
    // Waiting is searched before ready, so a packet completed between the two lookups is still
    // found.
    if (mine == nullptr) mine = PktApiPktQueueExtract(kListReady, q, pkt->ulSessionId, pkt->ulTransactionId);
    if (mine != nullptr) PktApiPktQueuePut(kListFree, q, mine);
    return rc;
  }
  rc = recv.Info.Rsp.ulReturnCode;
  f_pParms->ulRcvRspLength = recv.ulRcvPayloadLength;
  f_pParms->ulRoundTripMs = recv.Info.Rsp.ulRoundTripMs;
  f_pParms->ulExtractTimeMs = 0;
  // Here the field holds a clock reading, not a duration; zero means none was taken.
  if (recv.Info.Rsp.ulExtractTimeMs != 0) {
    uint32_t extract =
        PktApiInstCalcElapsedTimeMs(OctOsalGetTimeMs(inst->pOsContext), recv.Info.Rsp.ulExtractTimeMs);
    f_pParms->ulExtractTimeMs = extract;
    // A zero would stick as the minimum, so it is left out.
    if (extract != 0) inst->Stats.KeepLowest(inst_stat::kLowestExtract, extract);
    inst->Stats.KeepHighest(inst_stat::kHighestExtract, extract);
  }
  // A module's error outranks truncation: 300 bytes for a 200-byte buffer give RSP_TRUNCATE only
  // when the module reported 0.
  if (rc == 0 && f_pParms->ulRcvRspLength > f_pParms->ulMaxRspLength)
    rc = cOCTVC1_PKT_API_RC_INST_RSP_TRUNCATE;
  return rc;
}

}  // extern "C"
