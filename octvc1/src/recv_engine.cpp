// The receive engine: whoever waits on an instance receives for everyone
// while it holds the instance lock, one wait on the transport at a time.
#include <algorithm>
#include <cstring>

#include "inst_lock.h"
#include "octosal.h"
#include "pkt_api_internal.h"

namespace octvc1 {

namespace {

// Bound the drains should wake-ups or frames keep coming.
constexpr uint32_t kMaxWakeUpsPerRound = 1024;
constexpr uint32_t kMaxFramesPerRound = 4096;

// Copies the first ready packet of the wanted types into `recv`.
bool QueueRecv(tPKTAPI_INST_INF* inst, const uint32_t* types, uint32_t type_cnt,
               tOCTVC1_PKT_API_INST_RECV_PARMS* recv) {
  for (uint32_t i = 0; i < type_cnt; ++i) {
    tPKTAPI_PKT_INF* pkt = PktApiPktQueueGet(kListReady, &inst->paPktQ[types[i]]);
    if (pkt == nullptr) continue;
    tOCTVC1_PKT_API_INST_RECV_PARMS caller = *recv;
    *recv = pkt->RecvParms;
    recv->PktRcvMask = caller.PktRcvMask;
    recv->ulTimeoutMs = caller.ulTimeoutMs;
    recv->pPayload = caller.pPayload;
    recv->ulMaxPayloadLength = caller.ulMaxPayloadLength;
    uint32_t n = std::min(pkt->RecvParms.ulRcvPayloadLength, caller.ulMaxPayloadLength);
    if (n != 0) std::memcpy(caller.pPayload, pkt->Area.Buffer(), n);
    PktApiPktQueuePut(kListFree, &inst->paPktQ[pkt->ulOwnerQ], pkt);
    return true;
  }
  return false;
}

// Completes the expired commands of one queue; how many.
uint32_t QueueTimeoutCheck(tPKTAPI_INST_INF* inst, uint32_t queue) {
  uint32_t done = 0;
  while (tPKTAPI_PKT_INF* pkt = PktApiPktQueueTimeoutCheck(WaitingList(queue), &inst->paPktQ[queue])) {
    tOCTVC1_PKT_API_INST_RECV_PARMS& r = pkt->RecvParms;
    r.RcvPktType = cOCTVC1_PKT_API_RCV_PKT_TYPE_RSP;
    r.ulRcvPayloadLength = 0;
    r.Info.Rsp.ulRoundTripMs = pkt->ulTimeoutMs;
    r.Info.Rsp.ulExtractTimeMs = 0;  // no response, no extraction stamp
    if (inst->fCmdFlagsProcessing && (r.Info.Rsp.ulCmdId & cOCTVC1_MSG_FLAG_NO_RESPONSE)) {
      r.Info.Rsp.ulReturnCode = 0;  // none was expected
    } else {
      r.Info.Rsp.ulReturnCode = cOCTVC1_PKT_API_RC_TIMEOUT;
      inst->Stats.Add(inst_stat::kPktTimeout);
      if (r.pConnection) r.pConnection->Stats.Add(cnct_stat::kPktTimeout);
      if (r.pSession) r.pSession->Stats.Add(sess_stat::kPktTimeout);
    }
    PktApiCompleteCmd(inst, pkt);
    ++done;
  }
  return done;
}

// Least remaining timer over the command queues (the discovery queue is
// watched by the discovery itself).
uint32_t LeastTimer(tPKTAPI_INST_INF* inst, uint32_t wait) {
  for (uint32_t q = kQueueAsyncCmd; q < inst->ulPktQCnt && wait != 0; ++q)
    wait = std::min(wait, PktApiPktQueueTimeoutGet(WaitingList(q), &inst->paPktQ[q]));
  return wait;
}

uint32_t RemainingWait(uint32_t timeout, uint32_t elapsed) {
  if (timeout == kNoTimeout || timeout == 0) return timeout;
  return timeout > elapsed ? timeout - elapsed : 1;
}

// Reads every pending wake-up, so that wake-ups sent while nobody waited
// cannot fill the loopback and end later waits early; true when one asked
// for termination.
bool DrainWakeUps(tPKTAPI_INST_INF* inst) {
  const tOCTVC1_PKT_API_TRANSPORT_FUNC& f = inst->TransportFunc;
  bool terminate = false;
  for (uint32_t i = 0; i < kMaxWakeUpsPerRound; ++i) {
    uint32_t reason = 0;
    tOCT_INT32 n = f.pfnTransportApiRecv(inst->hTransportLoopback, 0, reinterpret_cast<uint8_t*>(&reason),
                                         sizeof reason);
    if (n == sizeof reason && reason == kWakeTerminate) terminate = true;
    tPOCT_VOID handle = inst->hTransportLoopback;
    tOCT_UINT32 state = 0;
    if (n <= 0 || f.pfnTransportApiSelect(inst->pTransportContext, 0, 1, &handle, &state) <= 0 || !state)
      break;
  }
  return terminate;
}

// Reads one frame from the transport and dispatches it; true when it was
// queued for a reader.
bool ReadFrame(tPKTAPI_INST_INF* inst) {
  uint8_t* rx = inst->RxArea.Buffer();
  tOCT_INT32 n = inst->TransportFunc.pfnTransportApiRecv(inst->hTransport, 0, rx, kPktBufferSize);
  if (n > static_cast<tOCT_INT32>(kPktBufferSize)) {
    // A transport that claims more than the buffer holds cannot be trusted with this frame.
    inst->Stats.Add(inst_stat::kPktRecv);
    inst->Stats.Add(inst_stat::kPktInvalid);
    return false;
  }
  return n > 0 && PktApiInstHandleRecvPkt(inst, rx, static_cast<uint32_t>(n));
}

// Reads what the transport already holds, at most `max` frames: a burst
// nobody waits for must not stay in the socket, where it would crowd out
// the next response.
bool DrainTransport(tPKTAPI_INST_INF* inst, uint32_t max) {
  const tOCTVC1_PKT_API_TRANSPORT_FUNC& f = inst->TransportFunc;
  bool queued = false;
  for (uint32_t i = 0; i < max; ++i) {
    tPOCT_VOID handle = inst->hTransport;
    tOCT_UINT32 state = 0;
    if (f.pfnTransportApiSelect(inst->pTransportContext, 0, 1, &handle, &state) <= 0 || !state) break;
    queued = ReadFrame(inst) || queued;
  }
  return queued;
}

// One wait on the transport and the loopback, with the instance lock held.
// Returns cOCTVC1_PKT_API_RC_INST_TERMINATED when woken for termination.
uint32_t ReceiveRound(tPKTAPI_INST_INF* inst, uint32_t wait) {
  const tOCTVC1_PKT_API_TRANSPORT_FUNC& f = inst->TransportFunc;
  tPOCT_VOID handles[2] = {inst->hTransport, inst->hTransportLoopback};
  tOCT_UINT32 states[2] = {0, 0};
  uint32_t rc = 0;
  bool queued = false;
  uint32_t t0 = OctOsalGetTimeMs(inst->pOsContext);
  if (f.pfnTransportApiSelect(inst->pTransportContext, wait, 2, handles, states) > 0) {
    if (states[0]) {
      queued = ReadFrame(inst);
      queued = DrainTransport(inst, kMaxFramesPerRound - 1) || queued;  // and what came with it
    }
    if (states[1] && DrainWakeUps(inst)) rc = cOCTVC1_PKT_API_RC_INST_TERMINATED;
  }
  uint32_t spent = PktApiInstCalcElapsedTimeMs(OctOsalGetTimeMs(inst->pOsContext), t0);
  inst->Stats.KeepHighest(queued ? inst_stat::kHighestTransportRx : inst_stat::kHighestTransportNoRx, spent);
  return rc;
}

}  // namespace

uint32_t PktApiInstRecv(tPKTAPI_INST_INF* inst, const uint32_t* types, uint32_t type_cnt,
                        uint32_t timer_queue, tOCTVC1_PKT_API_INST_RECV_PARMS* recv) {
  uint32_t rc = cOCTVC1_PKT_API_RC_TIMEOUT;
  bool got = false;
  const uint32_t timeout = recv->ulTimeoutMs;
  const uint32_t start = OctOsalGetTimeMs(inst->pOsContext);
  uint32_t elapsed = 0;
  auto ready = [inst] { return inst->fReady.load() != 0; };
  while (ready() && !got && (timeout == kNoTimeout || timeout == 0 || timeout > elapsed)) {
    // Let a thread that waits for the lock have it between two rounds.
    if (elapsed != 0 && timeout != 0 && inst->ulLockWaiters.load() != 0) OctOsalSleepMs(inst->pOsContext, 0);
    if ((got = QueueRecv(inst, types, type_cnt, recv))) break;
    if (elapsed != 0 && timeout == 0) break;  // a zero timeout looks once
    {
      OsalLock lock =
          PktApiInstSeize(inst, RemainingWait(timeout, elapsed) == 0 ? 1 : RemainingWait(timeout, elapsed));
      if (!lock.owns()) break;
      if (!ready()) break;
      got = QueueRecv(inst, types, type_cnt, recv);
      if (!got) {
        elapsed = PktApiInstCalcElapsedTimeMs(OctOsalGetTimeMs(inst->pOsContext), start);
        uint32_t wait = LeastTimer(inst, RemainingWait(timeout, elapsed));
        if (ReceiveRound(inst, wait) != 0) rc = cOCTVC1_PKT_API_RC_INST_TERMINATED;
      }
    }
    elapsed = std::max<uint32_t>(1, PktApiInstCalcElapsedTimeMs(OctOsalGetTimeMs(inst->pOsContext), start));
    QueueTimeoutCheck(inst, timer_queue);
  }
  if (got) return 0;
  return ready() ? rc : cOCTVC1_PKT_API_RC_INST_TERMINATED;
}

void PktApiInstDrainBeforeSend(tPKTAPI_INST_INF* inst) {
  // A thread that holds the lock is receiving already.
  OsalLock lock(inst->hMutex, 0);
  if (lock.owns() && inst->fReady.load() != 0) DrainTransport(inst, kMaxFramesPerRound);
}

}  // namespace octvc1

using namespace octvc1;

extern "C" {

tOCT_UINT32 OctVc1PktApiInstRecv(tPOCTVC1_PKT_API_INST f_pInstance,
                                 tOCTVC1_PKT_API_INST_RECV_PARMS* f_pParms) {
  if (!IsInst(f_pInstance) || f_pParms == nullptr || f_pParms->pPayload == nullptr ||
      f_pParms->ulMaxPayloadLength == 0)
    return cOCTVC1_PKT_API_RC_BAD_PARAM;
  uint32_t types[3];
  uint32_t count = 0;
  for (uint32_t t = 0; t < 3; ++t)
    if (f_pParms->PktRcvMask & (1u << t)) types[count++] = t;
  if (count == 0) return cOCTVC1_PKT_API_RC_TIMEOUT;
  InstEntry entry(f_pInstance);
  if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
  uint32_t rc = PktApiInstRecv(f_pInstance, types, count, kQueueAsyncCmd, f_pParms);
  if (rc != 0) return rc;
  if (f_pParms->RcvPktType == cOCTVC1_PKT_API_RCV_PKT_TYPE_RSP && f_pParms->Info.Rsp.ulExtractTimeMs != 0) {
    uint32_t extract = PktApiInstCalcElapsedTimeMs(OctOsalGetTimeMs(f_pInstance->pOsContext),
                                                   f_pParms->Info.Rsp.ulExtractTimeMs);
    f_pParms->Info.Rsp.ulExtractTimeMs = extract;
    if (extract != 0) f_pInstance->Stats.KeepLowest(inst_stat::kLowestExtract, extract);
    f_pInstance->Stats.KeepHighest(inst_stat::kHighestExtract, extract);
  }
  if (f_pParms->ulRcvPayloadLength > f_pParms->ulMaxPayloadLength)
    return cOCTVC1_PKT_API_RC_INST_RSP_TRUNCATE;
  return 0;
}

}  // extern "C"
