// Packet records and the queue sets they move between. All packet memory is
// carved from the instance block at initialisation; nothing is allocated
// afterwards. Each queue set has its own lock, a leaf lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "octvc1/octvc1_msg_hdr.h"
#include "octvc1/octvc1_pkt_api.h"

struct tPKTAPI_CNCT_INF;
struct tPKTAPI_SESS_INF;

namespace octvc1 {

// Queue numbers; 0..2 are also the receive types callers ask for, and the
// number is the tag a command carries in its user-info word.
enum QueueNumber : uint32_t {
  kQueueAsyncRsp = 0,  // responses to asynchronous commands, ready to read
  kQueueEvent = 1,
  kQueueData = 2,
  kQueueDiscover = 3,
  kQueueAsyncCmd = 4,   // asynchronous commands waiting (list 1)
  kQueueFirstSync = 5,  // one per synchronous command
  kQueueFixedCnt = 5,
};

enum ListIndex : uint32_t { kListFree = 0, kListReady = 1, kListWaiting = 2, kListCnt = 3 };

inline constexpr uint32_t kNoOwnerQueue = 0xFFFFFFFFu;
inline constexpr uint32_t kNoTimeout = 0xFFFFFFFFu;
inline constexpr uint32_t kDiscoverPktCnt = 32;
inline constexpr size_t kPktBufferSize = cOCTVC1_PKT_BUFFER_SIZE;

// A packet buffer starts 2 bytes into an aligned area so that what follows
// the 14-byte Ethernet header is 4-aligned.
struct PktBufferArea {
  alignas(8) std::array<uint8_t, kPktBufferSize + 2> bytes{};
  uint8_t* Buffer() { return bytes.data() + 2; }
  const uint8_t* Buffer() const { return bytes.data() + 2; }
};

}  // namespace octvc1

struct tPKTAPI_PKT_INF {
  tPKTAPI_PKT_INF* pPrevious = nullptr;  // both null while on no list
  tPKTAPI_PKT_INF* pNext = nullptr;
  uint32_t ulOwnerQ = octvc1::kNoOwnerQueue;
  uint32_t ulStartTimeMs = 0;
  uint32_t ulTimeoutMs = octvc1::kNoTimeout;
  tOCTVC1_PKT_API_INST_RECV_PARMS RecvParms{};  // pPayload: this packet's buffer
  uint32_t ulDependencyCnt = 0;                 // responses still expected
  uint32_t ulSessionId = 0;
  uint32_t ulUserInfo = 0;  // the caller's word, held back while the tag travels
  uint32_t ulTransactionId = 0;
  uint32_t ulFrameLength = 0;  // bytes of the frame in the buffer
  uint32_t ulMsgOffset = 0;    // where the message header lies in the frame
  octvc1::PktBufferArea Area;
};

struct tPKTAPI_PKT_Q {
  uint32_t ulPktCnt = 0;  // 0 exactly when head and tail are null
  tPKTAPI_PKT_INF* pPktHead = nullptr;
  tPKTAPI_PKT_INF* pPktTail = nullptr;
  tPOCT_VOID pOsContext = nullptr;
};

struct tPKTAPI_PKT_Q_INF {
  tPOCT_VOID hMutex = nullptr;
  tPKTAPI_PKT_Q aQueue[octvc1::kListCnt];
};

namespace octvc1 {

// Gives a packet its buffer and owner (the connection's own packet has none).
void PktApiPktInit(tPKTAPI_PKT_INF* pkt, uint32_t owner_q);

// Every operation takes the set's lock; `list` must be below kListCnt
// (otherwise nothing happens and none / 0 comes back).
uint32_t PktApiPktQueueOpen(tPOCT_VOID os_context, tPKTAPI_PKT_Q_INF* q);
uint32_t PktApiPktQueueClose(tPKTAPI_PKT_Q_INF* q);
tPKTAPI_PKT_INF* PktApiPktQueueGet(uint32_t list, tPKTAPI_PKT_Q_INF* q);
tPKTAPI_PKT_INF* PktApiPktQueueExtract(uint32_t list, tPKTAPI_PKT_Q_INF* q, uint32_t session_id,
                                       uint32_t transaction_id);
// Stamps the packet's start time and appends it.
uint32_t PktApiPktQueuePut(uint32_t list, tPKTAPI_PKT_Q_INF* q, tPKTAPI_PKT_INF* pkt);
// Appends a chain linked through pNext; times are not stamped.
uint32_t PktApiPktQueuePutList(uint32_t list, tPKTAPI_PKT_Q_INF* q, tPKTAPI_PKT_INF* first);
// Removes and returns the first packet whose timer has run out.
tPKTAPI_PKT_INF* PktApiPktQueueTimeoutCheck(uint32_t list, tPKTAPI_PKT_Q_INF* q);
// Least remaining time over the list; 0xFFFFFFFF when no packet has a timer.
uint32_t PktApiPktQueueTimeoutGet(uint32_t list, tPKTAPI_PKT_Q_INF* q);
uint32_t PktApiPktQueueCountGet(uint32_t list, tPKTAPI_PKT_Q_INF* q);
// Removes every packet with this session id whose transaction id lies in
// [first, last] (compared as signed distances from `first`); gives them as
// a chain through pNext, in list order.
tPKTAPI_PKT_INF* PktApiPktQueueExtractRange(uint32_t list, tPKTAPI_PKT_Q_INF* q, uint32_t session_id,
                                            uint32_t first, uint32_t last);

}  // namespace octvc1
