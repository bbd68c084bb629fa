// Connection open and close, plain and bridged, and the lookup of the
// connection a received frame belongs to.
#include <cstring>

#include "cnct_internal.h"
#include "inst_lock.h"
#include "octvc1/octvc1_pkt_api.h"

using namespace octvc1;

namespace octvc1 {

// Manages the table of connection slots, where a RemoteMacKey of zero marks a free slot and any
// other value both marks it open and matches received frames to it. Open and close change the
// table under the instance lock, then take the connection's lock, then the bridge's; keep that
// order. A bridged connection holds a count on its bridge from PktApiCnctPrepare until its own
// close. After each change of the table PktApiInstFollowConnections brings the socket filter in
// line.
void PktApiCnctPrepare(tPKTAPI_CNCT_INF* cnct, tPKTAPI_CNCT_INF* bridge, const uint8_t remote_mac[6],
                       tPOCT_VOID transport_remote_context, tPOCT_VOID user_context) {
  tPKTAPI_INST_INF* inst = cnct->pInst;
  OsalLock lock(cnct->hMutex);
  cnct->pTransportRemoteContext = transport_remote_context;
  cnct->pUserContext = user_context;
  if (bridge != nullptr) {
    OsalLock bridge_lock(bridge->hMutex);
    cnct->pCnctBridge = bridge;
    // Keeps the bridge open: PktApiCnctClose refuses it while this count is above zero.
    ++bridge->ulDependencyCnt;
    uint8_t bridge_mac[6];
    MacFromKey(bridge->RemoteMacKey.load(), bridge_mac);
    cnct->Routing = frame::MakeBridgedRouting(bridge_mac, inst->abyLocalMac, remote_mac);
  } else {
    cnct->Routing = frame::MakeDirectRouting(remote_mac, inst->abyLocalMac);
  }
  // Stored last, because the key makes the slot visible to lookups and its routing must be
  // complete by then.
  cnct->RemoteMacKey.store(MacKey(remote_mac));
}

// Open sessions stop the close unless `force` is set, but a bridge still in use stops it even
// then, so the connections bridged through it must be closed first.
uint32_t PktApiCnctClose(tPKTAPI_CNCT_INF* cnct, bool force) {
  tPKTAPI_INST_INF* inst = cnct->pInst;
  InstEntry entry(inst);
  if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
  OsalLock inst_lock;
  uint32_t rc = PktApiInstLock(inst, kWakeCnctClose, &inst_lock);
  if (rc != 0) return rc;
  if (cnct->RemoteMacKey.load() == 0) return cOCTVC1_PKT_API_RC_BAD_PARAM;  // already closed

  // Sessions are closed under the connection lock, which session open also
  // takes, so no session can be opened on a connection that is going away.
  OsalLock lock(cnct->hMutex);
  // Both refusals come before the first change, so a refused close leaves the connection as it
  // was.
  if (cnct->Stats.Get(cnct_stat::kOpenSession) != 0 && !force) return cOCTVC1_PKT_API_RC_CNCT_SESS_DEP;
  if (cnct->ulDependencyCnt > 0) return cOCTVC1_PKT_API_RC_CNCT_BRIDGE_DEP;
  for (uint32_t s = 0; s < cnct->ulSessCnt; ++s)
    if (cnct->paSessInf[s].hSession.load() != kSessFree) PktApiSessCloseLocked(&cnct->paSessInf[s]);
  if (cnct->pCnctBridge != nullptr) {
    OsalLock bridge_lock(cnct->pCnctBridge->hMutex);
    if (cnct->pCnctBridge->ulDependencyCnt > 0) --cnct->pCnctBridge->ulDependencyCnt;
    cnct->pCnctBridge = nullptr;
  }
  // Frees the slot. The filter update below reads the open connections, so it has to come after
  // this.
  cnct->RemoteMacKey.store(0);
  PktApiInstFollowConnections(inst);
  // Clears every counter, so the next connection in this slot starts from zero.
  cnct->Stats.ClearFrom(0);
  // The discovery connection lies outside the slot table and CnctOpen never counted it, so it is
  // not subtracted.
  if (cnct != &inst->DiscoverCnct) inst->Stats.Sub(inst_stat::kOpenConnection);
  return 0;
}

tPKTAPI_CNCT_INF* PktApiCnctFind(tPKTAPI_INST_INF* inst, const uint8_t device_mac[6]) {
  uint64_t key = MacKey(device_mac);
  // Free slots hold key 0, so searching for 0 would return the first free one.
  if (key != 0) {
    for (uint32_t c = 0; c < inst->ulCnctCnt; ++c)
      if (inst->paCnctInf[c].RemoteMacKey.load() == key) return &inst->paCnctInf[c];
  }
  if (inst->DiscoverSess.hSession.load() != kSessFree) return &inst->DiscoverCnct;
  return nullptr;
}

}  // namespace octvc1

namespace {

bool IsUsableRemoteMac(const uint8_t mac[6]) {
  return std::memcmp(mac, g_abyPktApiMacAddrBroadcast, 6) != 0 &&
         std::memcmp(mac, g_abyPktApiMacAddrNull, 6) != 0;
}

// Shared by the plain and the bridged open; a null `bridge` means a direct connection.
uint32_t CnctOpen(tPKTAPI_INST_INF* inst, tPKTAPI_CNCT_INF* bridge, tOCTVC1_PKT_API_CNCT_OPEN_PARMS* p) {
  if (p == nullptr || !IsUsableRemoteMac(p->abyRemoteMac)) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  // From here on, a failed open leaves the caller a null connection and not a stale pointer.
  p->pConnection = nullptr;
  InstEntry entry(inst);
  if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
  OsalLock inst_lock;
  uint32_t rc = PktApiInstLock(inst, kWakeCnctOpen, &inst_lock);
  if (rc != 0) return rc;
  // Tested under the instance lock, since the bridge may have been closed while this call waited
  // for it.
  if (bridge != nullptr && bridge->RemoteMacKey.load() == 0) return cOCTVC1_PKT_API_RC_BAD_PARAM;

  uint64_t key = MacKey(p->abyRemoteMac);
  tPKTAPI_CNCT_INF* free_slot = nullptr;
  // The scan goes on after a free slot is found, because a duplicate may sit further along. With
  // keys {0, A, 0}, opening A is refused at the second slot, while opening B takes the first.
  for (uint32_t c = 0; c < inst->ulCnctCnt; ++c) {
    uint64_t slot_key = inst->paCnctInf[c].RemoteMacKey.load();
    if (slot_key == key) return cOCTVC1_PKT_API_RC_CNCT_ALREADY_OPEN;
    if (slot_key == 0 && free_slot == nullptr) free_slot = &inst->paCnctInf[c];
  }
  if (free_slot == nullptr) return cOCTVC1_PKT_API_RC_INST_CNCT_NOMORE;
  inst->Stats.Add(inst_stat::kOpenConnection);
  PktApiCnctPrepare(free_slot, bridge, p->abyRemoteMac, p->pTransportRemoteContext,
                    p->pUserConnectionContext);
  // Runs after the key is stored, so the filter takes in the new source.
  PktApiInstFollowConnections(inst);
  p->pConnection = free_slot;
  return 0;
}

}  // namespace

extern "C" {

tOCT_UINT32 OctVc1PktApiCnctOpen(tPOCTVC1_PKT_API_INST f_pInstance,
                                 tOCTVC1_PKT_API_CNCT_OPEN_PARMS* f_pParms) {
  if (!IsInst(f_pInstance)) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  return CnctOpen(f_pInstance, nullptr, f_pParms);
}

tOCT_UINT32 OctVc1PktApiCnctBridgedOpen(tPOCTVC1_PKT_API_CNCT f_pBridge,
                                        tOCTVC1_PKT_API_CNCT_OPEN_PARMS* f_pParms) {
  // The discovery connection is private to the instance and cannot serve as a bridge.
  if (!IsCnct(f_pBridge) || f_pBridge == &f_pBridge->pInst->DiscoverCnct) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  return CnctOpen(f_pBridge->pInst, f_pBridge, f_pParms);
}

tOCT_UINT32 OctVc1PktApiCnctClose(tPOCTVC1_PKT_API_CNCT f_pConnection,
                                  const tOCTVC1_PKT_API_CNCT_CLOSE_PARMS* f_pParms) {
  // PktApiCnctClose itself accepts the discovery connection, so the public call has to refuse it
  // here.
  if (!IsCnct(f_pConnection) || f_pParms == nullptr || f_pConnection == &f_pConnection->pInst->DiscoverCnct)
    return cOCTVC1_PKT_API_RC_BAD_PARAM;
  return PktApiCnctClose(f_pConnection, f_pParms->fForce != 0);
}

}  // extern "C"
