// Connection information, modification, statistics and data sends.
#include <cstring>

#include "cnct_internal.h"
#include "inst_lock.h"
#include "octvc1/octvc1_pkt_api.h"

using namespace octvc1;

namespace {

// Public calls on a connection that already exists: reading its settings, pointing it at another
// device, reading its counters and sending data. They check the pointer, enter the instance, and
// take the connection lock around the settings that a modify can change. This check only rules out
// bad pointers and the discovery connection. Whether the slot is still open shows in RemoteMacKey,
// which the modify and the data send test once they hold the lock.
bool IsOpenCnct(const tPKTAPI_CNCT_INF* cnct) { return IsCnct(cnct) && cnct != &cnct->pInst->DiscoverCnct; }

}  // namespace

extern "C" {

tOCT_UINT32 OctVc1PktApiCnctInfo(tPOCTVC1_PKT_API_CNCT f_pConnection,
                                 tPOCTVC1_PKT_API_CNCT_INFO_PARMS f_pParms) {
  if (!IsOpenCnct(f_pConnection) || f_pParms == nullptr) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  InstEntry entry(f_pConnection->pInst);
  if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
  // Held across the three reads, so the address and the contexts come from the same open or
  // modify.
  OsalLock lock(f_pConnection->hMutex);
  MacFromKey(f_pConnection->RemoteMacKey.load(), f_pParms->abyRemoteMac);
  f_pParms->pTransportRemoteContext = f_pConnection->pTransportRemoteContext;
  f_pParms->pUserConnectionContext = f_pConnection->pUserContext;
  return 0;
}

// Moves an open connection to a new address in place, so its sessions and handle stay. The checks
// come first, and a refused call changes nothing.
tOCT_UINT32 OctVc1PktApiCnctModify(tPOCTVC1_PKT_API_CNCT f_pConnection,
                                   tPOCTVC1_PKT_API_CNCT_MODIFY_PARMS f_pParms) {
  if (!IsOpenCnct(f_pConnection) || f_pParms == nullptr ||
      std::memcmp(f_pParms->abyRemoteMac, g_abyPktApiMacAddrBroadcast, 6) == 0 ||
      std::memcmp(f_pParms->abyRemoteMac, g_abyPktApiMacAddrNull, 6) == 0)
    return cOCTVC1_PKT_API_RC_BAD_PARAM;
  tPKTAPI_INST_INF* inst = f_pConnection->pInst;
  InstEntry entry(inst);
  if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
  // The remote MAC routes received frames and narrows the socket filter:
  // both belong to the instance lock, like an open or a close.
  OsalLock inst_lock;
  if (uint32_t rc = PktApiInstLock(inst, kWakeCnctOpen, &inst_lock)) return rc;
  OsalLock lock(f_pConnection->hMutex);
  const uint64_t key = MacKey(f_pParms->abyRemoteMac);
  // A close may have run before the locks were taken; writing a key now would bring a free slot
  // back to life.
  if (f_pConnection->RemoteMacKey.load() == 0) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  // The connection skips its own slot, so a call that keeps the address and changes only the
  // contexts is accepted.
  for (uint32_t c = 0; c < inst->ulCnctCnt; ++c)
    if (&inst->paCnctInf[c] != f_pConnection && inst->paCnctInf[c].RemoteMacKey.load() == key)
      return cOCTVC1_PKT_API_RC_CNCT_ALREADY_OPEN;  // its frames would go to the other one
  f_pConnection->pTransportRemoteContext = f_pParms->pTransportRemoteContext;
  f_pConnection->pUserContext = f_pParms->pUserConnectionContext;
  // The key matches received frames and the routing header addresses sent ones, so both change
  // under the same lock.
  f_pConnection->RemoteMacKey.store(key);
  frame::SetRoutingDestination(&f_pConnection->Routing, f_pParms->abyRemoteMac);
  // Needs the new key in place, or the filter would still follow the old source.
  PktApiInstFollowConnections(inst);
  return 0;
}

tOCT_UINT32 OctVc1PktApiCnctStats(tPOCTVC1_PKT_API_CNCT f_pConnection,
                                  tOCTVC1_PKT_API_CNCT_STATS_PARMS* f_pParms) {
  if (!IsOpenCnct(f_pConnection) || f_pParms == nullptr) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  InstEntry entry(f_pConnection->pInst);
  if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
  // Copied before any clearing, so the caller gets the counts up to the reset.
  f_pConnection->Stats.CopyTo(f_pParms, kCnctStatFields);
  // Only the value 1 clears; any other nonzero value just reads.
  if (f_pParms->fClear == 1) {
    OsalLock lock(f_pConnection->hMutex);
    // Counters placed before kFirstCleared keep their values, unlike at a close, which clears from
    // 0.
    f_pConnection->Stats.ClearFrom(cnct_stat::kFirstCleared);
  }
  return 0;
}

// Sends one data frame without a queue, timer or re-send, so the result is final when the call
// returns. The format must lie in 1 to 0xFF: 0xFF is accepted and 0x100 refused.
tOCT_UINT32 OctVc1PktApiCnctDataSend(tPOCTVC1_PKT_API_CNCT f_pConnection,
                                     tPOCTVC1_PKT_API_DATA_SEND_PARMS f_pParms) {
  if (!IsOpenCnct(f_pConnection) || f_pParms == nullptr || f_pParms->pData == nullptr ||
      f_pParms->ulLength == 0 || f_pParms->ulFormat == 0 || f_pParms->ulFormat > 0xFF)
    return cOCTVC1_PKT_API_RC_BAD_PARAM;
  tPKTAPI_INST_INF* inst = f_pConnection->pInst;
  InstEntry entry(inst);
  if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
  // Held until the transport returns, because all data sends on a connection build their frame in
  // the same StaticPktInf.
  OsalLock lock(f_pConnection->hMutex);
  // Without the lock, another sender could overwrite that buffer midway.
  if (!lock.owns()) return cOCTVC1_PKT_API_RC_OS_ERROR;
  if (f_pConnection->RemoteMacKey.load() == 0) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  // Data that does not fit one packet buffer is refused, never cut or copied.
  if (f_pParms->ulLength > kPktBufferSize - f_pConnection->Routing.len) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  tPKTAPI_PKT_INF& pkt = f_pConnection->StaticPktInf;
  size_t len = frame::BuildDataFrame({pkt.Area.Buffer(), kPktBufferSize}, f_pConnection->Routing,
                                     f_pParms->ulFormat, {f_pParms->pData, f_pParms->ulLength});
  // The length check above allows only for the routing header; a frame the builder still cannot
  // make comes back as length 0.
  if (len == 0) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  pkt.ulFrameLength = static_cast<uint32_t>(len);
  tOCT_INT32 sent = inst->TransportFunc.pfnTransportApiSend(
      inst->hTransport, f_pConnection->pTransportRemoteContext, pkt.Area.Buffer(), pkt.ulFrameLength);
  // A partial send is an error too, and only a complete one reaches the counters.
  if (sent < 0 || static_cast<uint32_t>(sent) != pkt.ulFrameLength) return cOCTVC1_PKT_API_RC_TRANSPORT_ERROR;
  f_pConnection->Stats.Add(cnct_stat::kPktSent);
  inst->Stats.Add(inst_stat::kPktSent);
  return 0;
}

}  // extern "C"
