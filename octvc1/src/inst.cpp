// Instance sizing, initialisation and termination.
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "cnct_internal.h"
#include "inst_layout.h"
#include "inst_lock.h"
#include "octtransapi_eth.h"
#include "octvc1/octvc1_pkt_api.h"
#include "pkt_api_records.h"

using namespace octvc1;

namespace {

// Builds a packet API instance inside one block supplied by the caller, and takes it down again.
// Initialisation checks the parameters, zeroes the block, then sets up queues and packets,
// connections and sessions, and last the instance lock and transports; a failing step goes to
// Teardown, which copes with a half-built record. Setting fReady admits callers. Termination
// closes the connections, clears fReady, waits until ulUsers is 0 and closes the gate before
// Teardown runs. The constant below spaces the wake-ups sent during that wait.
constexpr uint32_t kDrainWakeEveryMs = 10;

bool IsUsableMac(const uint8_t mac[6]) {
  return std::memcmp(mac, g_abyPktApiMacAddrBroadcast, 6) != 0 &&
         std::memcmp(mac, g_abyPktApiMacAddrNull, 6) != 0;
}

// Covers what ComputeInstLayout does not test: the upper limits, the timeouts and the local MAC.
// Only initialisation runs it, so a size query can succeed for parameters that initialisation
// refuses, for example a command timeout of 0.
bool InBounds(const tOCTVC1_PKT_API_INST_INIT_PARMS& p) {
  return p.ulMaxConnection >= 1 && p.ulMaxConnection <= kMaxConnections && p.ulMaxSession >= 1 &&
         p.ulMaxSession <= kMaxSessions && p.ulMaxSyncCmd <= kMaxSyncCmds && p.ulCmdTimeoutMs > 0 &&
         p.ulLongCmdTimeoutMs > 0 && p.ulNoResponseCmdTimeoutMs > 0 && IsUsableMac(p.abyLocalMac);
}

// A caller's table counts only when all six pointers are set. With one of them null,
// OpenTransports takes the built-in Ethernet table as a whole and never mixes the two.
bool HasAllFunctions(const tOCTVC1_PKT_API_TRANSPORT_FUNC& f) {
  return f.pfnTransportApiOpen && f.pfnTransportApiClose && f.pfnTransportApiSend && f.pfnTransportApiRecv &&
         f.pfnTransportApiSelect && f.pfnTransportApiOpenLoopBack;
}

constexpr tOCTVC1_PKT_API_TRANSPORT_FUNC kEthTransport = {
    OctTransApiEthOpen, OctTransApiEthClose,  OctTransApiEthSend,
    OctTransApiEthRecv, OctTransApiEthSelect, OctTransApiEthLoopbackOpen,
};

// Builds a connection record with its sessions; false when a lock cannot
// be made (the slot would be unusable, so initialisation fails instead).
bool InitCnct(tPKTAPI_INST_INF* inst, tPKTAPI_CNCT_INF* cnct, uint8_t index, tPKTAPI_SESS_INF* sessions,
              uint32_t sess_cnt, uint16_t sess_instance) {
  cnct->byIndex = index;
  cnct->pInst = inst;
  cnct->ulSessCnt = sess_cnt;
  cnct->paSessInf = sessions;
  PktApiPktInit(&cnct->StaticPktInf, kNoOwnerQueue);
  bool ok = OctOsalMutexOpen(inst->pOsContext, &cnct->hMutex) == 0;
  for (uint32_t s = 0; s < sess_cnt; ++s) {
    tPKTAPI_SESS_INF* sess = &sessions[s];
    sess->byIndex = static_cast<uint8_t>(s);
    sess->pCnct = cnct;
    sess->usInstance = sess_instance;
    // The open call stands to the left of && so that it runs even after an earlier failure; every
    // session is filled in and the result still reports the failure.
    ok = OctOsalMutexOpen(inst->pOsContext, &sess->hMutex) == 0 && ok;
  }
  return ok;
}

// Accepts a null handle and leaves null behind, so closing the same lock field twice does no harm.
void CloseLock(tPOCT_VOID* handle) {
  if (*handle) OctOsalMutexClose(*handle);
  *handle = nullptr;
}

void CloseCnctLocks(tPKTAPI_CNCT_INF* cnct) {
  for (uint32_t s = 0; s < cnct->ulSessCnt; ++s) CloseLock(&cnct->paSessInf[s].hMutex);
  CloseLock(&cnct->hMutex);
}

// Closes whatever initialisation made and zeroes the instance record. No
// other thread may be inside the instance.
void Teardown(tPKTAPI_INST_INF* inst) {
  // Handles are non-null only after OpenTransports has filled the function table, so a teardown
  // after an earlier failure makes no call through an empty table.
  if (inst->hTransport) inst->TransportFunc.pfnTransportApiClose(inst->hTransport);
  if (inst->hTransportLoopback) inst->TransportFunc.pfnTransportApiClose(inst->hTransportLoopback);
  inst->hTransport = inst->hTransportLoopback = nullptr;
  // ulPktQCnt and ulCnctCnt cover only records already constructed. If opening the third queue
  // fails, three queues are closed here and the untouched memory behind them is left alone.
  for (uint32_t q = 0; inst->paPktQ && q < inst->ulPktQCnt; ++q) PktApiPktQueueClose(&inst->paPktQ[q]);
  for (uint32_t c = 0; inst->paCnctInf && c < inst->ulCnctCnt; ++c) CloseCnctLocks(&inst->paCnctInf[c]);
  CloseCnctLocks(&inst->DiscoverCnct);
  CloseLock(&inst->hMutex);
  // Zero all but the gate, which late callers may be reading; then the gate.
  static_assert(std::is_trivially_destructible_v<tPKTAPI_INST_INF>);
  // The fields ahead of pOsContext escape the memset, so the kInstGateClosed bit set by a
  // termination survives for IsTerminated to find.
  constexpr size_t kGateEnd = offsetof(tPKTAPI_INST_INF, pOsContext);
  std::memset(reinterpret_cast<uint8_t*>(inst) + kGateEnd, 0, sizeof *inst - kGateEnd);
  inst->fReady.store(0);
  inst->ulMagic.store(0);
}

// A record that a termination has zeroed: its gate stays closed.
bool IsTerminated(const tPKTAPI_INST_INF* inst) {
  // Teardown after a failed initialisation also zeroes the magic but nobody has set the gate bit
  // then, so such a record is reported as a bad parameter and not as terminated.
  return inst->ulMagic.load() == 0 && (inst->ulUsers.load() & kInstGateClosed) != 0;
}

uint32_t OpenQueuesAndPackets(tPKTAPI_INST_INF* inst, uint8_t* block, const InstLayout& layout,
                              const tOCTVC1_PKT_API_INST_INIT_PARMS& p) {
  inst->paPktQ = reinterpret_cast<tPKTAPI_PKT_Q_INF*>(block + layout.queues_offset);
  for (uint32_t q = 0; q < layout.queue_cnt; ++q) {
    new (&inst->paPktQ[q]) tPKTAPI_PKT_Q_INF{};
    inst->ulPktQCnt = q + 1;  // closed by the teardown from here on
    if (PktApiPktQueueOpen(inst->pOsContext, &inst->paPktQ[q]) != 0) return cOCTVC1_PKT_API_RC_OS_ERROR;
  }
  // Packets in block order, queue by queue; each starts on its owner's free list.
  inst->paPktInf = reinterpret_cast<tPKTAPI_PKT_INF*>(block + layout.pkts_offset);
  // Indexed by queue number; queue 0 starts without packets, and each queue after the fixed ones
  // gets exactly one. With 4 events, 8 data, 2 responses and 3 sync commands that makes 17 packets
  // plus kDiscoverPktCnt, the same sum that ComputeInstLayout reserves.
  const uint32_t owned[kQueueFixedCnt] = {0, p.ulMaxPendingEvt, p.ulMaxPendingData, kDiscoverPktCnt,
                                          p.ulMaxPendingRsp};
  uint32_t next = 0;
  for (uint32_t q = 0; q < layout.queue_cnt; ++q) {
    uint32_t count = q < kQueueFixedCnt ? owned[q] : 1;
    for (uint32_t i = 0; i < count; ++i, ++next) {
      tPKTAPI_PKT_INF* pkt = new (&inst->paPktInf[next]) tPKTAPI_PKT_INF{};
      PktApiPktInit(pkt, q);
      PktApiPktQueuePut(kListFree, &inst->paPktQ[q], pkt);
    }
  }
  inst->ulPktCnt = next;
  return 0;
}

uint32_t BuildConnections(tPKTAPI_INST_INF* inst, uint8_t* block, const InstLayout& layout,
                          const tOCTVC1_PKT_API_INST_INIT_PARMS& p) {
  inst->paCnctInf = reinterpret_cast<tPKTAPI_CNCT_INF*>(block + layout.cncts_offset);
  auto* sessions = reinterpret_cast<tPKTAPI_SESS_INF*>(block + layout.sessions_offset);
  bool ok = true;
  for (uint32_t c = 0; c < layout.cnct_cnt; ++c) {
    tPKTAPI_CNCT_INF* cnct = new (&inst->paCnctInf[c]) tPKTAPI_CNCT_INF{};
    // Sessions of one connection lie side by side: with 4 per connection, connection 2 owns
    // sessions 8 to 11.
    tPKTAPI_SESS_INF* own = &sessions[c * layout.sess_per_cnct];
    for (uint32_t s = 0; s < layout.sess_per_cnct; ++s) new (&own[s]) tPKTAPI_SESS_INF{};
    // Raised before InitCnct so that Teardown also closes the locks of a connection that was only
    // partly set up.
    inst->ulCnctCnt = c + 1;
    ok = InitCnct(inst, cnct, static_cast<uint8_t>(c), own, layout.sess_per_cnct, p.usSessionInstanceStart) &&
         ok;
  }
  // The discovery connection and its single session are members of the instance record, so they
  // take no room in the connection and session arrays.
  ok = InitCnct(inst, &inst->DiscoverCnct, 0, &inst->DiscoverSess, 1, 0) && ok;
  if (!ok) return cOCTVC1_PKT_API_RC_OS_ERROR;
  PktApiCnctPrepare(&inst->DiscoverCnct, nullptr, g_abyPktApiMacAddrBroadcast, nullptr, nullptr);
  return 0;
}

uint32_t OpenTransports(tPKTAPI_INST_INF* inst, const tOCTVC1_PKT_API_INST_INIT_PARMS& p) {
  // Lives on the stack and is handed only to the open call below; the instance itself keeps the
  // caller's pTransportLocalContext.
  tOCTTRANSAPI_ETH_OPEN eth{};
  tPOCT_VOID local_context = p.pTransportLocalContext;
  if (HasAllFunctions(p.TransportFunc)) {
    inst->TransportFunc = p.TransportFunc;
  } else {
    inst->TransportFunc = kEthTransport;
    // Only in this branch is hTransport the Ethernet socket that eth::FilterSources works on. With
    // a caller's table the flag stays unset and PktApiInstFollowConnections returns at once.
    inst->fEthSourceFilter = true;
    std::memcpy(eth.MacAddress.abyMacAddress, p.abyLocalMac, 6);
    eth.usEtherType = static_cast<uint16_t>(cOCTVC1_ETHERTYPE);
    eth.pLocalContext = p.pTransportLocalContext;
    // Zero is a value to match, not a wildcard: frames with other control-protocol bits are
    // dropped. The wildcard is cOCTTRANSAPI_ETH_CTRL_PROTO_ANY.
    eth.ulCtrlProtoType = 0;
    local_context = &eth;
  }
  if (OctOsalMutexOpen(inst->pOsContext, &inst->hMutex) != 0) {
    // Whatever a failed open left in the handle, null makes Teardown skip it; the two transports
    // below are treated the same way.
    inst->hMutex = nullptr;
    return cOCTVC1_PKT_API_RC_OS_ERROR;
  }
  const tOCTVC1_PKT_API_TRANSPORT_FUNC& f = inst->TransportFunc;
  if (f.pfnTransportApiOpen(inst->pTransportContext, local_context, &inst->hTransport) != 0) {
    inst->hTransport = nullptr;
    return cOCTVC1_PKT_API_RC_TRANSPORT_ERROR;
  }
  if (f.pfnTransportApiOpenLoopBack(inst->pTransportContext, &inst->hTransportLoopback) != 0) {
    inst->hTransportLoopback = nullptr;
    return cOCTVC1_PKT_API_RC_TRANSPORT_ERROR;
  }
  return 0;
}

// Closes every open connection, bridged ones before the connections they
// go through; the first failure that blocks progress is returned.
uint32_t CloseAllConnections(tPKTAPI_INST_INF* inst) {
  // Works in passes because order matters. If connection 0 cannot close while connection 1 goes
  // through it, the first pass closes 1 and the second closes 0. A pass that closes nothing while
  // some remain open ends the loop with an error.
  for (;;) {
    bool progress = false, remaining = false;
    uint32_t rc = 0;
    for (uint32_t c = 0; c < inst->ulCnctCnt; ++c) {
      tPKTAPI_CNCT_INF* cnct = &inst->paCnctInf[c];
      if (cnct->RemoteMacKey.load() == 0) continue;
      rc = PktApiCnctClose(cnct, true);
      // Closed, by this call or by a termination running beside it.
      if (rc == 0 || cnct->RemoteMacKey.load() == 0)
        progress = true;
      else
        remaining = true;
    }
    if (!remaining) return 0;
    if (!progress) return rc;
  }
}

}  // namespace

extern "C" {

tOCT_UINT32 OctVc1PktApiInstGetSize(tOCTVC1_PKT_API_INST_GET_SIZE_PARMS* f_pParms) {
  if (f_pParms == nullptr || f_pParms->pInitParms == nullptr) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  InstLayout layout;
  if (!ComputeInstLayout(*f_pParms->pInitParms, &layout)) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  f_pParms->ulRequiredSize = static_cast<tOCT_UINT32>(layout.total);
  return 0;
}

tOCT_UINT32 OctVc1PktApiInstInit(tPOCTVC1_PKT_API_INST f_pInstance,
                                 const tOCTVC1_PKT_API_INST_INIT_PARMS* f_pParms) {
  // The instance record is constructed directly at this address, and the later offsets keep their
  // alignment only if the start is aligned.
  if (f_pInstance == nullptr || f_pParms == nullptr ||
      reinterpret_cast<uintptr_t>(f_pInstance) % alignof(tPKTAPI_INST_INF) != 0)
    return cOCTVC1_PKT_API_RC_BAD_PARAM;
  const tOCTVC1_PKT_API_INST_INIT_PARMS& p = *f_pParms;
  InstLayout layout;
  if (!InBounds(p) || !ComputeInstLayout(p, &layout)) return cOCTVC1_PKT_API_RC_BAD_PARAM;

  auto* block = reinterpret_cast<uint8_t*>(f_pInstance);
  // The block must hold at least the size reported for the same parameters, since its real length
  // is not known here. Zeroing also wipes a gate closed by an earlier termination, so the block
  // can be reused once no thread uses it.
  std::memset(block, 0, layout.total);
  tPKTAPI_INST_INF* inst = new (block) tPKTAPI_INST_INF{};
  inst->pOsContext = p.pOsContext;
  inst->pTransportContext = p.pTransportContext;
  inst->pTransportLocalContext = p.pTransportLocalContext;
  // Only the exact value 1 switches this on; 2, for instance, counts as off.
  inst->fCmdFlagsProcessing = p.ulCmdFlagsProcessingEnableFlag == 1 ? 1 : 0;
  inst->ulCmdTimeoutMs = p.ulCmdTimeoutMs;
  inst->ulLongCmdTimeoutMs = p.ulLongCmdTimeoutMs;
  inst->ulNoResponseCmdTimeoutMs = p.ulNoResponseCmdTimeoutMs;
  std::memcpy(inst->abyLocalMac, p.abyLocalMac, 6);

  uint32_t rc = OpenQueuesAndPackets(inst, block, layout, p);
  if (rc == 0) rc = BuildConnections(inst, block, layout, p);
  if (rc == 0 && reinterpret_cast<uint8_t*>(inst->paCnctInf[layout.cnct_cnt - 1].paSessInf +
                                            layout.sess_per_cnct) != block + layout.total)
    rc = cOCTVC1_PKT_API_RC_OS_ERROR;  // the carving must end at the block's end
  if (rc == 0) rc = OpenTransports(inst, p);
  if (rc != 0) {
    Teardown(inst);
    return rc;
  }
  // Set last, because InstEntry::ok() reads it: a call arriving while the transports are still
  // being opened is turned away.
  inst->fReady.store(1);
  return 0;
}

tOCT_UINT32 OctVc1PktApiInstTerm(tPOCTVC1_PKT_API_INST f_pInstance,
                                 const tOCTVC1_PKT_API_INST_TERM_PARMS* f_pParms) {
  tPKTAPI_INST_INF* inst = f_pInstance;
  if (inst == nullptr || f_pParms == nullptr) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  if (!IsInst(inst))
    return IsTerminated(inst) ? cOCTVC1_PKT_API_RC_INST_TERMINATED : cOCTVC1_PKT_API_RC_BAD_PARAM;
  {
    // Counts this thread in ulUsers, so the scope has to end before the drain loop below;
    // otherwise the count could never reach 0.
    InstEntry entry(inst);
    if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
    uint32_t rc = 0;
    // Without fForce, open connections refuse the termination and fReady stays set, so the
    // instance remains usable.
    if (inst->Stats.Get(inst_stat::kOpenConnection) != 0)
      rc = f_pParms->fForce ? CloseAllConnections(inst) : cOCTVC1_PKT_API_RC_INST_CNCT_DEP;
    if (rc == 0) {
      rc = PktApiCnctClose(&inst->DiscoverCnct, true);
      if (inst->DiscoverCnct.RemoteMacKey.load() == 0) rc = 0;  // or a termination beside this one did
    }
    // Another termination may have got further meanwhile.
    if (rc != 0) return inst->fReady.load() != 0 ? rc : cOCTVC1_PKT_API_RC_INST_TERMINATED;
    uint32_t ready = 1;
    // Of several terminations running side by side, only the one that changes fReady from 1 to 0
    // goes on to Teardown; the others leave here.
    if (!inst->fReady.compare_exchange_strong(ready, 0)) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
  }
  // Wake every thread inside and wait until the last one has left; closing
  // the gate then keeps everyone out while the locks and the transport go.
  for (uint32_t round = 0;; ++round) {
    // Reset in each round, because a failed exchange overwrites it with the current user count.
    // Testing for 0 and closing the gate are one atomic step, so no thread can enter in between.
    uint32_t idle = 0;
    if (inst->ulUsers.compare_exchange_strong(idle, kInstGateClosed)) break;
    if (round % kDrainWakeEveryMs == 0) PktApiInstUnlock(inst, kWakeTerminate);
    OctOsalSleepMs(inst->pOsContext, 1);
  }
  {
    OsalLock lock;
    // Passes true because fReady is already 0 and would make PktApiInstLock give up. The scope
    // releases the lock again before Teardown closes the mutex.
    PktApiInstLock(inst, kWakeTerminate, &lock, true);
  }
  Teardown(inst);
  return 0;
}

}  // extern "C"
