// Device discovery: one broadcast information command on the instance's
// private discovery connection, every answer within the window recorded as
// a device with its Ethernet ports.
#include <algorithm>
#include <cstring>

#include "zlq_wire/byte_order.h"
#include "cnct_internal.h"
#include "inst_lock.h"
#include "octosal.h"
#include "octvc1/octvc1_main.h"
#include "octvc1/octvc1_msg.hpp"
#include "pkt_api_internal.h"

namespace octvc1 {

namespace {

// An answer as the receive engine hands it over: the answering MAC in
// front of the response.
struct InfoAnswer {
  uint8_t abyRemoteMacAddr[8];
  tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP GetInfoResp;
};
static_assert(sizeof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP) == 688, "information response layout");
static_assert(sizeof(InfoAnswer) == 696, "discovery answer layout");

bool SameMac(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 6) == 0; }

// Marks reachable the first Ethernet port with `mac` of every recorded
// device; false when no port has it.
bool MarkReachable(tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS* p, const uint8_t* mac) {
  bool found = false;
  for (uint32_t d = 0; d < p->ulDeviceCnt; ++d) {
    tOCTVC1_PKT_API_DEV_INFO& dev = p->aDeviceInfo[d];
    for (uint32_t i = 0; i < dev.ulPortCnt; ++i) {
      tOCTVC1_PKT_API_DEV_PORT_INFO& port = dev.aPortInfo[i];
      if (port.ulPortType == cOCTVC1_PKT_API_DEV_PORT_TYPE_ETH && SameMac(port.Type.Eth.abyMacAddr, mac)) {
        port.fReachable = 1;
        found = true;
        break;
      }
    }
  }
  return found;
}

void SetPort(tOCTVC1_PKT_API_DEV_PORT_INFO* port, uint32_t id, const uint8_t* mac, bool reachable) {
  port->ulPortType = cOCTVC1_PKT_API_DEV_PORT_TYPE_ETH;
  port->fReachable = reachable ? 1 : 0;
  port->Type.Eth.ulPortId = id;
  std::memcpy(port->Type.Eth.abyMacAddr, mac, 6);
}

// Records a device that answered from `answer` (length bytes received,
// module result `rc`). A full, successful answer names both ports; any
// other names only the port it came from.
void RecordAnswer(tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS* p, InfoAnswer* answer, uint32_t length,
                  uint32_t rc) {
  const uint8_t* from = answer->abyRemoteMacAddr;
  const bool valid = rc == 0 && length == sizeof(InfoAnswer);
  if (valid) NetToHost(answer->GetInfoResp);
  if (MarkReachable(p, from)) return;
  tOCTVC1_PKT_API_DEV_INFO& dev = p->aDeviceInfo[p->ulDeviceCnt++];
  if (!valid) {
    dev.ulPortCnt = 1;
    SetPort(&dev.aPortInfo[0], 0, from, true);
    return;
  }
  dev.ulPortCnt = cOCTVC1_PKT_API_DEV_PORT_MAX;
  for (uint32_t i = 0; i < cOCTVC1_PKT_API_DEV_PORT_MAX; ++i) {
    const uint8_t* mac = answer->GetInfoResp.aMacAddress[i].abyMacAddress;
    SetPort(&dev.aPortInfo[i], i, mac, SameMac(mac, from));
  }
  dev.ulUserInfoLength = cOCTVC1_PKT_API_DEV_USER_INFO_LENGTH;
  std::memcpy(dev.abyUserInfo, answer->GetInfoResp.aulUserInfo, cOCTVC1_PKT_API_DEV_USER_INFO_LENGTH);
}

// Broadcasts the information command on the open discovery session.
uint32_t SendInfoBroadcast(tPKTAPI_INST_INF* inst, uint32_t window_ms) {
  tPKTAPI_PKT_INF* pkt = PktApiPktQueueGet(kListFree, &inst->paPktQ[kQueueDiscover]);
  if (pkt == nullptr) return cOCTVC1_PKT_API_RC_INST_PKT_NOMORE;
  uint8_t cmd[frame::kMsgHeaderLen] = {};
  StoreBe32(cmd, sizeof cmd);
  StoreBe32(cmd + 8, cOCTVC1_MAIN_MSG_OCT1010_INFO_CID);
  // The command's timer must outlast the window, or answers still inside
  // it would count as late.
  uint32_t timeout = std::max(window_ms, inst->ulCmdTimeoutMs);
  uint32_t rc =
      PktApiSessCmdSend(&inst->DiscoverSess, timeout, nullptr, cmd, kListWaiting, kDiscoverPktCnt, pkt);
  if (rc == cOCTVC1_PKT_API_RC_BAD_PARAM) PktApiPktQueuePut(kListFree, &inst->paPktQ[kQueueDiscover], pkt);
  return rc;
}

// Collects answers until the window closes or the table is full; the
// result of the last wait.
uint32_t CollectAnswers(tPKTAPI_INST_INF* inst, tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS* p) {
  const uint32_t start = OctOsalGetTimeMs(inst->pOsContext);
  const uint32_t queue = kQueueDiscover;
  uint32_t rc = cOCTVC1_PKT_API_RC_TIMEOUT;
  uint32_t elapsed = 0;
  InfoAnswer answer{};
  while (elapsed <= p->ulTimeoutMs && p->ulDeviceCnt < cOCTVC1_PKT_API_DEV_MAX) {
    tOCTVC1_PKT_API_INST_RECV_PARMS recv{};
    recv.ulTimeoutMs = p->ulTimeoutMs - elapsed;
    recv.pPayload = &answer;
    recv.ulMaxPayloadLength = sizeof answer;
    rc = PktApiInstRecv(inst, &queue, 1, queue, &recv);
    if (rc == cOCTVC1_PKT_API_RC_INST_TERMINATED) return rc;
    if (rc == 0 && recv.Info.Rsp.ulReturnCode == cOCTVC1_PKT_API_RC_TIMEOUT) {
      rc = cOCTVC1_PKT_API_RC_TIMEOUT;  // the broadcast's own timer: no answer
    } else if (rc == 0) {
      RecordAnswer(p, &answer, recv.ulRcvPayloadLength, recv.Info.Rsp.ulReturnCode);
    }
    elapsed = PktApiInstCalcElapsedTimeMs(OctOsalGetTimeMs(inst->pOsContext), start);
  }
  return rc;
}

// Ends the discovery session and frees every packet of the discovery queue.
// Under the instance lock, so that no receiver is midway through handing an
// answer to the queue.
void EndDiscovery(tPKTAPI_INST_INF* inst) {
  OsalLock lock;
  PktApiInstLock(inst, kWakeCnctClose, &lock, true);
  PktApiSessClose(&inst->DiscoverSess);
  PktApiInstFollowConnections(inst);
  tPKTAPI_PKT_Q_INF* q = &inst->paPktQ[kQueueDiscover];
  for (uint32_t list : {kListReady, kListWaiting})
    while (tPKTAPI_PKT_INF* pkt = PktApiPktQueueGet(list, q)) PktApiPktQueuePut(kListFree, q, pkt);
}

}  // namespace

}  // namespace octvc1

using namespace octvc1;

extern "C" {

tOCT_UINT32 OctVc1PktApiInstDiscoverDev(tPOCTVC1_PKT_API_INST f_pInstance,
                                        tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS* f_pParms) {
  if (!IsInst(f_pInstance) || f_pParms == nullptr || f_pParms->ulTimeoutMs == kNoTimeout)
    return cOCTVC1_PKT_API_RC_BAD_PARAM;
  tPKTAPI_INST_INF* inst = f_pInstance;
  f_pParms->ulDeviceCnt = 0;
  std::memset(f_pParms->aDeviceInfo, 0, sizeof f_pParms->aDeviceInfo);
  InstEntry entry(inst);
  if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;

  // The discovery connection has one session: taken means a discovery runs.
  tOCTVC1_PKT_API_SESS_OPEN_PARMS open{};
  uint32_t rc = OctVc1PktApiSessOpen(&inst->DiscoverCnct, &open);
  if (rc == cOCTVC1_PKT_API_RC_CNCT_SESS_NOMORE) return cOCTVC1_PKT_API_RC_INST_DISCOVER_INPROGRESS;
  if (rc != 0) return rc;
  {
    OsalLock sess_lock(inst->DiscoverSess.hMutex);
    inst->DiscoverSess.hSession.store(
        (cOCTVC1_DISCOVERY_SESSION_INSTANCE << cOCTVC1_SESSION_ID_INSTANCE_SHIFT) |
        inst->DiscoverSess.byIndex);
  }
  {
    // Answers come from unknown sources: widen the filter before asking.
    OsalLock lock;
    rc = PktApiInstLock(inst, kWakeCnctOpen, &lock);
    if (rc == 0) PktApiInstFollowConnections(inst);
  }
  if (rc != 0) {
    EndDiscovery(inst);
    return rc;
  }
  rc = SendInfoBroadcast(inst, f_pParms->ulTimeoutMs);
  if (rc == 0) {
    rc = CollectAnswers(inst, f_pParms);
    if (rc == cOCTVC1_PKT_API_RC_TIMEOUT && f_pParms->ulDeviceCnt > 0) rc = 0;
  }
  EndDiscovery(inst);
  return rc;
}

}  // extern "C"
