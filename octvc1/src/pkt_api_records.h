// Records of the packet API inside the caller's block: the instance,
// connections and sessions. Each starts with its magic word; handles are
// their addresses. Which lock guards what is said next to each field.
#pragma once

#include <atomic>
#include <cstdint>

#include "zlq_wire/frame.h"
#include "octvc1/octvc1_pkt_api.h"
#include "pkt_api_stats.h"
#include "pkt_queue.h"

namespace octvc1 {

inline constexpr uint32_t kInstMagic = 0xBABA0001u;
inline constexpr uint32_t kCnctMagic = 0xBABA0002u;
inline constexpr uint32_t kSessMagic = 0xBABA0003u;
inline constexpr uint32_t kSessFree = 0xFFFFFFFFu;
inline constexpr uint32_t kMaxConnections = 16;
inline constexpr uint32_t kMaxSessions = 16;
inline constexpr uint32_t kMaxSyncCmds = 255;
// Set in ulUsers once termination has seen the last thread leave.
inline constexpr uint32_t kInstGateClosed = 0x80000000u;

// A MAC packed into 48 bits, so that it can be read and written atomically;
// 0 is the null address (a free slot).
uint64_t MacKey(const uint8_t mac[6]);
void MacFromKey(uint64_t key, uint8_t mac[6]);

}  // namespace octvc1

struct tPKTAPI_SESS_INF {
  uint32_t ulMagic = octvc1::kSessMagic;
  uint8_t byIndex = 0;
  // Written under the connection lock, read by the receiver without it.
  std::atomic<uint32_t> hSession{octvc1::kSessFree};
  uint32_t fResynch = 0;    // session lock
  uint16_t usInstance = 0;  // connection lock
  tPKTAPI_CNCT_INF* pCnct = nullptr;
  tPOCT_VOID pUserContext = nullptr;  // connection lock (open)
  uint32_t ulProcessFifoId = 0;       // connection lock (open)
  uint32_t ulTransactionId = 0;       // session lock; connection lock on open/close
  tPOCT_VOID hMutex = nullptr;        // the session lock
  octvc1::SessStats Stats;
};

struct tPKTAPI_CNCT_INF {
  uint32_t ulMagic = octvc1::kCnctMagic;
  uint8_t byIndex = 0;
  tPKTAPI_INST_INF* pInst = nullptr;
  // Remote MAC (0 = free slot): written under the instance lock and the
  // connection lock, read by the receiver under the instance lock and by
  // info under the connection lock.
  std::atomic<uint64_t> RemoteMacKey{0};
  tPOCT_VOID pUserContext = nullptr;             // connection lock
  tPOCT_VOID pTransportRemoteContext = nullptr;  // connection lock
  uint32_t ulDependencyCnt = 0;                  // this connection's lock
  tPKTAPI_CNCT_INF* pCnctBridge = nullptr;       // connection lock
  tPOCT_VOID hMutex = nullptr;                   // the connection lock
  uint32_t ulSessCnt = 0;
  tPKTAPI_SESS_INF* paSessInf = nullptr;
  octvc1::CnctStats Stats;
  octvc1::frame::RoutingHeader Routing;  // connection lock
  tPKTAPI_PKT_INF StaticPktInf;          // data sends; connection lock
};

struct tPKTAPI_INST_INF {
  // The gate: read by any caller at any time, during termination too, so
  // only ever read and written atomically and left out of the final zeroing.
  std::atomic<uint32_t> ulMagic{octvc1::kInstMagic};  // 0 once terminated
  // 1 from a successful initialisation until termination begins.
  std::atomic<uint32_t> fReady{0};
  // Threads inside a public call; termination waits for them to leave and
  // then closes the gate (kInstGateClosed) before it destroys anything.
  std::atomic<uint32_t> ulUsers{0};

  // Constant from initialisation to termination.
  tPOCT_VOID pOsContext = nullptr;
  tPOCT_VOID pTransportContext = nullptr;
  uint32_t fCmdFlagsProcessing = 0;
  uint32_t ulCmdTimeoutMs = 0;
  uint32_t ulLongCmdTimeoutMs = 0;
  uint32_t ulNoResponseCmdTimeoutMs = 0;
  uint8_t abyLocalMac[6] = {};
  tPOCT_VOID pTransportLocalContext = nullptr;
  tPOCT_VOID hTransport = nullptr;
  tPOCT_VOID hMutex = nullptr;  // the instance lock: right to receive, guard of the connection table
  tPOCT_VOID hTransportLoopback = nullptr;
  uint32_t ulCnctCnt = 0;
  tPKTAPI_CNCT_INF* paCnctInf = nullptr;
  uint32_t ulPktQCnt = 0;
  tPKTAPI_PKT_Q_INF* paPktQ = nullptr;
  uint32_t ulPktCnt = 0;
  tPKTAPI_PKT_INF* paPktInf = nullptr;
  tOCTVC1_PKT_API_TRANSPORT_FUNC TransportFunc{};
  bool fEthSourceFilter = false;  // the built-in raw transport: its filter follows the connections

  // Threads blocked on the instance lock; a receiver between two rounds
  // yields only when someone waits for it.
  std::atomic<uint32_t> ulLockWaiters{0};

  octvc1::InstStats Stats;
  octvc1::PktBufferArea RxArea;  // receiver only (instance lock)
  tPKTAPI_CNCT_INF DiscoverCnct;
  tPKTAPI_SESS_INF DiscoverSess;
};

namespace octvc1 {

bool IsInst(const tPKTAPI_INST_INF* inst);
bool IsCnct(const tPKTAPI_CNCT_INF* cnct);
bool IsSess(const tPKTAPI_SESS_INF* sess);

}  // namespace octvc1
