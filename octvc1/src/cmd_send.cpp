// Stamping and sending commands: the asynchronous send and the framing
// shared with the re-sends that follow a module reject.
#include <cstring>

#include "zlq_wire/byte_order.h"
#include "inst_lock.h"
#include "octosal.h"
#include "pkt_api_internal.h"

namespace octvc1 {

namespace {

// Stamps, queues and transmits commands. PktApiSessCmdSend checks the caller's message, builds its
// frame in a packet under the session lock and hands it to PktApiCnctPktSend, which puts the
// packet on a queue before giving the frame to the transport. The packet then belongs to that
// queue until a response, a timer or a failed send takes it off. Re-sends enter at
// PktApiCnctPktSend with the frame already built.
constexpr size_t kMsgTidOffset = 4;
constexpr size_t kMsgTypeOffset = 8;
constexpr size_t kMsgSessOffset = 12;
// Loaded and stored in native byte order, unlike the big-endian words before it.
constexpr size_t kMsgUserInfoOffset = 20;

// With flag processing on, the command's own flags override the asked time, and the long flag wins
// when both are set. Otherwise an asked time of 250 gives 250, and 0 gives the instance default.
uint32_t ChooseTimeout(const tPKTAPI_INST_INF* inst, uint32_t cmd_id, uint32_t asked_ms) {
  if (inst->fCmdFlagsProcessing) {
    if (cmd_id & cOCTVC1_MSG_FLAG_LONG) return inst->ulLongCmdTimeoutMs;
    if (cmd_id & cOCTVC1_MSG_FLAG_NO_RESPONSE) return inst->ulNoResponseCmdTimeoutMs;
  }
  return asked_ms != 0 ? asked_ms : inst->ulCmdTimeoutMs;
}

}  // namespace

// Reads all three under one lock, so a concurrent OctVc1PktApiCnctModify cannot pair a new address
// with an old context.
CnctRoute PktApiCnctRoute(tPKTAPI_CNCT_INF* cnct) {
  OsalLock lock(cnct->hMutex);
  return CnctRoute{cnct->Routing, cnct->pTransportRemoteContext, cnct->pUserContext};
}

// Pending asynchronous commands already sit on the ready list of kQueueAsyncCmd, so a finished one
// moves to kQueueAsyncRsp to be told apart. Packets of other owners, such as discovery, finish on
// their own queue.
void PktApiCompleteCmd(tPKTAPI_INST_INF* inst, tPKTAPI_PKT_INF* pkt) {
  uint32_t queue = pkt->ulOwnerQ == kQueueAsyncCmd ? kQueueAsyncRsp : pkt->ulOwnerQ;
  PktApiPktQueuePut(kListReady, &inst->paPktQ[queue], pkt);
}

uint32_t PktApiCnctPktSend(tPKTAPI_CNCT_INF* cnct, tPOCT_VOID remote_context, uint32_t list, uint32_t queue,
                           tPKTAPI_PKT_INF* pkt, bool resend) {
  tPKTAPI_INST_INF* inst = cnct->pInst;
  uint8_t* msg = pkt->Area.Buffer() + pkt->ulMsgOffset;
  StoreBe32(msg + kMsgTidOffset, pkt->ulTransactionId);
  StoreBe32(msg + kMsgSessOffset, pkt->ulSessionId);
  // A re-send repeats the same transaction with the R bit set in the stored frame.
  if (resend) {
    StoreBe32(msg + kMsgTypeOffset, LoadBe32(msg + kMsgTypeOffset) | cOCTVC1_MSG_R_BIT);
  } else {
    // Saved on the first send only: by the time of a re-send this word holds the queue tag, and
    // saving again would lose the caller's value.
    pkt->ulUserInfo = LoadNative32(msg + kMsgUserInfoOffset);
    StoreNative32(msg + kMsgUserInfoOffset, queue);  // the tag routes the response back
  }
  bool queued = queue != kNotQueued;
  // Queued before the transport call, so that a response arriving before that call returns finds
  // its command.
  if (queued) {
    if (resend) {
      // A re-sent command keeps its first deadline: a module that rejects
      // it forever cannot keep it waiting longer than that.
      pkt->pNext = nullptr;
      PktApiPktQueuePutList(list, &inst->paPktQ[queue], pkt);
    } else {
      PktApiPktQueuePut(list, &inst->paPktQ[queue], pkt);
    }
    // The receiver's wait must cover this timer. A re-send comes from the
    // receiver itself, which holds the lock and recomputes its wait anyway.
    if (!resend && pkt->ulTimeoutMs != kNoTimeout) PktApiInstWakeHolder(inst, kWakeCmdQueued);
  }
  tOCT_INT32 sent = inst->TransportFunc.pfnTransportApiSend(inst->hTransport, remote_context,
                                                            pkt->Area.Buffer(), pkt->ulFrameLength);
  // A partial send counts as a failure, just like a negative result.
  if (sent >= 0 && static_cast<uint32_t>(sent) == pkt->ulFrameLength) {
    cnct->Stats.Add(cnct_stat::kPktSent);
    inst->Stats.Add(inst_stat::kPktSent);
    return 0;
  }
  // Take it back unless its timer already completed it.
  if (queued && PktApiPktQueueExtract(list, &inst->paPktQ[queue], pkt->ulSessionId, pkt->ulTransactionId)) {
    // The first sender learns of the failure from the return code, so its packet is simply freed.
    // A re-send has no such caller, so the command is completed with a transport error for the
    // receiving side to pick up.
    if (resend) {
      pkt->RecvParms.RcvPktType = cOCTVC1_PKT_API_RCV_PKT_TYPE_RSP;
      pkt->RecvParms.ulRcvPayloadLength = 0;
      pkt->RecvParms.Info.Rsp.ulReturnCode = cOCTVC1_PKT_API_RC_TRANSPORT_ERROR;
      PktApiCompleteCmd(inst, pkt);
    } else {
      PktApiPktQueuePut(kListFree, &inst->paPktQ[pkt->ulOwnerQ], pkt);
    }
  }
  return cOCTVC1_PKT_API_RC_TRANSPORT_ERROR;
}

// Returns BAD_PARAM only before the packet is queued, and the caller then still owns it. After any
// other result the packet has been dealt with here and must not be touched.
uint32_t PktApiSessCmdSend(tPKTAPI_SESS_INF* sess, uint32_t timeout_ms, tPOCT_VOID user_cmd_context,
                           const void* cmd, uint32_t list, uint32_t expected_rsp, tPKTAPI_PKT_INF* pkt) {
  tPKTAPI_CNCT_INF* cnct = sess->pCnct;
  tPKTAPI_INST_INF* inst = cnct->pInst;
  auto* caller_msg = static_cast<uint8_t*>(const_cast<void*>(cmd));
  uint32_t length = LoadBe32(caller_msg) & cOCTVC1_MSG_LENGTH_SEND_MASK;
  uint32_t cmd_id = LoadBe32(caller_msg + kMsgTypeOffset) & cOCTVC1_MSG_ID_MASK;
  CnctRoute route = PktApiCnctRoute(cnct);
  // A message that a packet buffer cannot hold is refused, never cut.
  if (length < frame::kMsgHeaderLen || cmd_id == 0 || length > frame::MaxControlMsgLen(route.routing.len))
    return cOCTVC1_PKT_API_RC_BAD_PARAM;

  PktApiInstDrainBeforeSend(inst);  // before the session lock: draining may re-send for this session
  OsalLock lock(sess->hMutex);
  // Read under the session lock, since the session may have been closed while this call was
  // draining or waiting.
  uint32_t session_id = sess->hSession.load();
  if (session_id == kSessFree) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  uint32_t type_word = LoadBe32(caller_msg + kMsgTypeOffset);
  // The resynch request is used up by one command. The else branch clears the bit because an
  // earlier send may have left it set in a buffer the caller now reuses.
  if (sess->fResynch) {
    type_word |= cOCTVC1_MSG_R_BIT;
    sess->fResynch = 0;
  } else {
    type_word &= ~cOCTVC1_MSG_R_BIT;
  }
  StoreBe32(caller_msg + kMsgTypeOffset, type_word);

  size_t frame_len = frame::BuildControlFrame({pkt->Area.Buffer(), kPktBufferSize}, route.routing,
                                              sess->ulProcessFifoId, {caller_msg, length});
  pkt->ulFrameLength = static_cast<uint32_t>(frame_len);
  // The message follows the routing and control headers; PktApiCnctPktSend finds the words to
  // stamp from this offset, on re-sends too.
  pkt->ulMsgOffset = static_cast<uint32_t>(route.routing.len + frame::kCtlHeaderLen);
  tOCTVC1_PKT_API_INST_RECV_PARMS& r = pkt->RecvParms;
  // Filled in before sending, so a command that ends without a response still names its
  // connection, session and user context.
  r.pConnection = cnct;
  r.pUserConnectionContext = route.user_context;
  r.pSession = sess;
  r.pUserSessionContext = sess->pUserContext;
  r.Info.Rsp = tOCTVC1_PKT_API_RSP_INFO{cmd_id, 0, user_cmd_context, 0, 0};
  pkt->ulTransactionId = sess->ulTransactionId++;
  pkt->ulSessionId = session_id;
  pkt->ulStartTimeMs = OctOsalGetTimeMs(inst->pOsContext);
  // The asynchronous send expects 1 response, a discovery broadcast kDiscoverPktCnt.
  pkt->ulDependencyCnt = expected_rsp;
  pkt->ulTimeoutMs = ChooseTimeout(inst, cmd_id, timeout_ms);
  uint32_t rc = PktApiCnctPktSend(cnct, route.remote_context, list, pkt->ulOwnerQ, pkt, false);
  lock.Release();
  if (rc == 0) sess->Stats.Add(sess_stat::kPktSent);
  return rc;
}

}  // namespace octvc1

using namespace octvc1;

extern "C" {

tOCT_UINT32 OctVc1PktApiSessCmdSend(tPOCTVC1_PKT_API_SESS f_pSession,
                                    tOCTVC1_PKT_API_CMD_SEND_PARMS* f_pParms) {
  if (!IsSess(f_pSession) || f_pParms == nullptr || f_pParms->pCmd == nullptr)
    return cOCTVC1_PKT_API_RC_BAD_PARAM;
  tPKTAPI_INST_INF* inst = f_pSession->pCnct->pInst;
  InstEntry entry(inst);
  if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
  // The packet comes from the free list of the asynchronous queue; when that is empty the command
  // is refused, not delayed.
  tPKTAPI_PKT_INF* pkt = PktApiPktQueueGet(kListFree, &inst->paPktQ[kQueueAsyncCmd]);
  if (pkt == nullptr) return cOCTVC1_PKT_API_RC_INST_PKT_NOMORE;
  uint32_t rc = PktApiSessCmdSend(f_pSession, f_pParms->ulCmdTimeoutMs, f_pParms->pUserCmdContext,
                                  f_pParms->pCmd, kListReady, 1, pkt);
  // Only BAD_PARAM leaves the packet with this call. On a transport error it is already back on
  // the free list or completed, and a second put would queue it twice.
  if (rc == cOCTVC1_PKT_API_RC_BAD_PARAM) PktApiPktQueuePut(kListFree, &inst->paPktQ[kQueueAsyncCmd], pkt);
  return rc;
}

}  // extern "C"
