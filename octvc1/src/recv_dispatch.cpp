// Dispatch of received frames: responses to the commands that wait for
// them, rejects to the re-sends, events and data to their queues. Runs on
// the receiving thread with the instance lock held.
#include <algorithm>
#include <cstring>

#include "zlq_wire/byte_order.h"
#include "cnct_internal.h"
#include "octosal.h"
#include "osal_lock.h"
#include "pkt_api_internal.h"

namespace octvc1 {

namespace {

constexpr size_t kDiscoverMacPrefix = 8;

void CountInvalid(tPKTAPI_INST_INF* inst, tPKTAPI_CNCT_INF* cnct, tPKTAPI_SESS_INF* sess = nullptr) {
  inst->Stats.Add(inst_stat::kPktInvalid);
  if (cnct) cnct->Stats.Add(cnct_stat::kPktInvalid);
  if (sess) sess->Stats.Add(sess_stat::kPktInvalid);
}

uint32_t Now(const tPKTAPI_INST_INF* inst) { return OctOsalGetTimeMs(inst->pOsContext); }

// The open session a control message names, or null.
tPKTAPI_SESS_INF* SessionOf(tPKTAPI_CNCT_INF* cnct, uint32_t session_id) {
  uint32_t index = session_id & cOCTVC1_SESSION_ID_SESS_MASK;
  return index < cnct->ulSessCnt ? &cnct->paSessInf[index] : nullptr;
}

// The open session a response names, counted as received; null, counted as
// invalid, when the session was closed or the response names no queue.
tPKTAPI_SESS_INF* AnsweringSession(tPKTAPI_INST_INF* inst, tPKTAPI_CNCT_INF* cnct, const frame::View& v) {
  const uint32_t sid = v.msg.ulSessionId;
  tPKTAPI_SESS_INF* sess = SessionOf(cnct, sid);
  if (sess == nullptr) return nullptr;
  cnct->Stats.Add(cnct_stat::kPktRecv);
  if (sess->hSession.load() != sid) {
    CountInvalid(inst, cnct);
    return nullptr;
  }
  if (v.msg.ulUserInfo >= inst->ulPktQCnt) {
    CountInvalid(inst, cnct, sess);
    return nullptr;
  }
  sess->Stats.Add(sess_stat::kPktRecv);
  return sess;
}

// The command waiting for this response, or null (counted as late) when it
// already gave up or was answered.
tPKTAPI_PKT_INF* TakeWaitingCommand(tPKTAPI_INST_INF* inst, tPKTAPI_CNCT_INF* cnct, tPKTAPI_SESS_INF* sess,
                                    uint32_t tag, const frame::View& v) {
  tPKTAPI_PKT_INF* cmd =
      PktApiPktQueueExtract(WaitingList(tag), &inst->paPktQ[tag], v.msg.ulSessionId, v.msg.ulTransactionId);
  if (cmd == nullptr) {
    sess->Stats.Add(sess_stat::kPktLateRsp);
    cnct->Stats.Add(cnct_stat::kPktLateRsp);
    inst->Stats.Add(inst_stat::kPktLateRsp);
  }
  return cmd;
}

// The spare takes the command's identity and times but keeps its own buffer.
void CopyToSpare(tPKTAPI_PKT_INF* spare, const tPKTAPI_PKT_INF* cmd) {
  void* buffer = spare->RecvParms.pPayload;
  spare->RecvParms = cmd->RecvParms;
  spare->RecvParms.pPayload = buffer;
  spare->RecvParms.ulMaxPayloadLength = kPktBufferSize;
  spare->ulSessionId = cmd->ulSessionId;
  spare->ulTransactionId = cmd->ulTransactionId;
  spare->ulUserInfo = cmd->ulUserInfo;
  spare->ulStartTimeMs = cmd->ulStartTimeMs;
}

// The packet that carries this answer to the caller: the command itself, or,
// while a broadcast expects more answers, a spare so the command waits on.
// With no spare left the command takes this answer and waits no more.
tPKTAPI_PKT_INF* PacketForAnswer(tPKTAPI_PKT_Q_INF* q, uint32_t tag, tPKTAPI_PKT_INF* cmd) {
  if (--cmd->ulDependencyCnt > 0) {
    if (tPKTAPI_PKT_INF* spare = PktApiPktQueueGet(kListFree, q)) {
      CopyToSpare(spare, cmd);
      PktApiPktQueuePut(WaitingList(tag), q, cmd);
      return spare;
    }
    cmd->ulDependencyCnt = 0;
  }
  return cmd;
}

// The response message into the packet, with the caller's word back in place
// of the queue tag it travelled under; returns the message length.
uint32_t CopyAnswer(tPKTAPI_PKT_INF* out, const frame::View& v, const uint8_t* f) {
  tOCTVC1_PKT_API_INST_RECV_PARMS& r = out->RecvParms;
  uint32_t length = static_cast<uint32_t>(std::min<size_t>(v.BytesFrom(v.msg_offset), v.msg.ulLength));
  uint8_t* buf = out->Area.Buffer();
  std::memcpy(buf, f + v.msg_offset, std::min<uint32_t>(length, kPktBufferSize));
  StoreNative32(buf + 20, out->ulUserInfo);
  r.RcvPktType = cOCTVC1_PKT_API_RCV_PKT_TYPE_RSP;
  r.ulRcvPayloadLength = length;
  r.Info.Rsp.ulReturnCode = v.msg.ulReturnCode;
  return length;
}

void StampTimes(tPKTAPI_INST_INF* inst, tPKTAPI_PKT_INF* out) {
  tOCTVC1_PKT_API_INST_RECV_PARMS& r = out->RecvParms;
  r.Info.Rsp.ulRoundTripMs = PktApiInstCalcElapsedTimeMs(Now(inst), out->ulStartTimeMs);
  r.Info.Rsp.ulExtractTimeMs = Now(inst);
}

// Lowest and highest round trips of the instance, connection and session. A
// zero round trip is left out: 0 marks "none yet" in those figures.
void RecordRoundTrip(tPKTAPI_INST_INF* inst, tPKTAPI_CNCT_INF* cnct, tPKTAPI_SESS_INF* sess, uint32_t rt) {
  if (rt == 0) return;
  inst->Stats.KeepLowest(inst_stat::kLowestRoundTrip, rt);
  inst->Stats.KeepHighest(inst_stat::kHighestRoundTrip, rt);
  cnct->Stats.KeepLowest(cnct_stat::kLowestRoundTrip, rt);
  cnct->Stats.KeepHighest(cnct_stat::kHighestRoundTrip, rt);
  sess->Stats.KeepLowest(sess_stat::kLowestRoundTrip, rt);
  sess->Stats.KeepHighest(sess_stat::kHighestRoundTrip, rt);
}

// Discovery answers tell which port answered: its MAC goes in front of the
// message, when it fits.
void PrefixDeviceMac(tPKTAPI_PKT_INF* out, const uint8_t* device_mac, uint32_t length) {
  if (length + kDiscoverMacPrefix > kPktBufferSize) return;
  uint8_t* buf = out->Area.Buffer();
  std::memmove(buf + kDiscoverMacPrefix, buf, length);
  std::memcpy(buf, device_mac, 6);
  out->RecvParms.ulRcvPayloadLength = length + kDiscoverMacPrefix;
}

// Answers to asynchronous commands are read from their own queue.
uint32_t ReadyQueueOf(uint32_t tag) { return tag == kQueueAsyncCmd ? kQueueAsyncRsp : tag; }

bool HandleResponse(tPKTAPI_INST_INF* inst, tPKTAPI_CNCT_INF* cnct, const frame::View& v, const uint8_t* f) {
  tPKTAPI_SESS_INF* sess = AnsweringSession(inst, cnct, v);
  if (sess == nullptr) return false;
  const uint32_t tag = v.msg.ulUserInfo;  // the queue the command was sent from
  tPKTAPI_PKT_INF* cmd = TakeWaitingCommand(inst, cnct, sess, tag, v);
  if (cmd == nullptr) return false;
  tPKTAPI_PKT_INF* out = PacketForAnswer(&inst->paPktQ[tag], tag, cmd);
  const uint32_t length = CopyAnswer(out, v, f);
  StampTimes(inst, out);
  RecordRoundTrip(inst, cnct, sess, out->RecvParms.Info.Rsp.ulRoundTripMs);
  if (tag == kQueueDiscover) PrefixDeviceMac(out, v.device_mac, length);
  PktApiPktQueuePut(kListReady, &inst->paPktQ[ReadyQueueOf(tag)], out);
  return true;
}

// Re-sends, with new transaction ids and the R flag, the commands of the
// session that the module refused, oldest first.
void HandleReject(tPKTAPI_INST_INF* inst, tPKTAPI_CNCT_INF* cnct, const frame::View& v) {
  inst->Stats.Add(inst_stat::kPktReject);
  const uint32_t sid = v.msg.ulSessionId;
  tPKTAPI_SESS_INF* sess = SessionOf(cnct, sid);
  if (sess == nullptr) return;
  cnct->Stats.Add(cnct_stat::kPktReject);
  cnct->Stats.Add(cnct_stat::kPktRecv);
  if (sess->hSession.load() != sid) return;
  sess->Stats.Add(sess_stat::kPktReject);
  sess->Stats.Add(sess_stat::kPktRecv);

  CnctRoute route = PktApiCnctRoute(cnct);
  OsalLock lock(sess->hMutex);
  const uint32_t first = v.reject_expected_tid, last = v.msg.ulTransactionId;
  // Gather the refused commands (bounded by the packets, not by the ids the
  // frame names), then re-send them in transaction order.
  tPKTAPI_PKT_INF* chain = nullptr;
  for (uint32_t q = kQueueAsyncCmd; q < inst->ulPktQCnt; ++q) {
    tPKTAPI_PKT_INF* got = PktApiPktQueueExtractRange(WaitingList(q), &inst->paPktQ[q], sid, first, last);
    while (got) {
      tPKTAPI_PKT_INF* next = got->pNext;
      tPKTAPI_PKT_INF** at = &chain;
      while (*at && (*at)->ulTransactionId - first <= got->ulTransactionId - first) at = &(*at)->pNext;
      got->pNext = *at;
      *at = got;
      got = next;
    }
  }
  while (chain) {
    tPKTAPI_PKT_INF* pkt = chain;
    chain = chain->pNext;
    pkt->pNext = nullptr;
    pkt->ulTransactionId = sess->ulTransactionId++;
    uint32_t queue = pkt->ulOwnerQ;
    if (PktApiCnctPktSend(cnct, route.remote_context, WaitingList(queue), queue, pkt, true) == 0)
      sess->Stats.Add(sess_stat::kPktSent);
  }
}

// Events and data: into a free packet of their queue, or counted as dropped.
bool HandleEventOrData(tPKTAPI_INST_INF* inst, tPKTAPI_CNCT_INF* cnct, const frame::View& v,
                       const uint8_t* f) {
  const bool event = v.kind == frame::Kind::kEvent;
  cnct->Stats.Add(cnct_stat::kPktRecv);
  tPKTAPI_PKT_Q_INF* q = &inst->paPktQ[event ? kQueueEvent : kQueueData];
  tPKTAPI_PKT_INF* pkt = PktApiPktQueueGet(kListFree, q);
  if (pkt == nullptr) {
    inst->Stats.Add(inst_stat::kPktDrop);
    inst->Stats.Add(event ? inst_stat::kPktDropEvent : inst_stat::kPktDropData);
    cnct->Stats.Add(cnct_stat::kPktDrop);
    cnct->Stats.Add(event ? cnct_stat::kPktDropEvent : cnct_stat::kPktDropData);
    return false;
  }
  tOCTVC1_PKT_API_INST_RECV_PARMS& r = pkt->RecvParms;
  size_t offset;
  uint32_t length;
  if (event) {
    r.RcvPktType = cOCTVC1_PKT_API_RCV_PKT_TYPE_EVENT;
    r.Info.Evt.ulEvtId = v.event.ulEventId;
    r.Info.Evt.hLogicalObj = v.f.VocNetHeader.hLogicalObj;
    r.Info.Evt.ulLogicalObjPktPort = v.f.VocNetHeader.ulLogicalObjPktPort;
    r.Info.Evt.ulDestFifoId = v.f.VocNetHeader.ulDestFifoId;
    r.Info.Evt.ulTimestamp = v.f.ulTimestamp;
    inst->Stats.Add(inst_stat::kPktRecvEvent);
    cnct->Stats.Add(cnct_stat::kPktRecvEvent);
    offset = v.event_offset;
    length = static_cast<uint32_t>(std::min<size_t>(v.BytesFrom(offset), v.event.ulLength));
  } else {
    r.RcvPktType = cOCTVC1_PKT_API_RCV_PKT_TYPE_DATA;
    r.Info.Data.ulPktFormat = v.format;
    r.Info.Data.ulPktSubType = v.sub_type;
    inst->Stats.Add(inst_stat::kPktRecvData);
    cnct->Stats.Add(cnct_stat::kPktRecvData);
    offset = v.f_offset;
    length = static_cast<uint32_t>(v.BytesFrom(offset));
  }
  r.ulRcvPayloadLength = length;
  std::memcpy(pkt->Area.Buffer(), f + offset, std::min<uint32_t>(length, kPktBufferSize));
  r.pConnection = cnct;
  r.pUserConnectionContext = PktApiCnctRoute(cnct).user_context;
  r.pSession = nullptr;
  r.pUserSessionContext = nullptr;
  PktApiPktQueuePut(kListReady, q, pkt);
  return true;
}

}  // namespace

bool PktApiInstHandleRecvPkt(tPKTAPI_INST_INF* inst, const uint8_t* f, uint32_t length) {
  inst->Stats.Add(inst_stat::kPktRecv);
  frame::View v;
  frame::Fault fault = frame::Decode({f, length}, &v);
  if (fault == frame::Fault::kEtherType || v.device_mac == nullptr) {
    CountInvalid(inst, nullptr);
    return false;
  }
  tPKTAPI_CNCT_INF* cnct = PktApiCnctFind(inst, v.device_mac);
  if (cnct == nullptr || fault != frame::Fault::kNone) {
    CountInvalid(inst, cnct);
    return false;
  }
  switch (v.kind) {
    case frame::Kind::kControl: {
      if (v.ctl.ulDestFifoId != cOCTVC1_HOST_FIFO_ID) return false;  // another FIFO's: not ours to count
      bool discovering = inst->DiscoverSess.hSession.load() != kSessFree;
      if ((v.msg.ulSessionId >> cOCTVC1_SESSION_ID_INSTANCE_SHIFT) == cOCTVC1_DISCOVERY_SESSION_INSTANCE &&
          discovering)
        cnct = &inst->DiscoverCnct;
      if (v.MsgType() == cOCTVC1_MSG_TYPE_RESPONSE) return HandleResponse(inst, cnct, v, f);
      if (v.reject) {
        HandleReject(inst, cnct, v);
        return false;
      }
      CountInvalid(inst, nullptr);
      return false;
    }
    case frame::Kind::kEvent:
    case frame::Kind::kData:
      return HandleEventOrData(inst, cnct, v, f);
  }
  return false;
}

}  // namespace octvc1
