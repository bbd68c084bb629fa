// Packet queue sets: three doubly linked lists under one lock.
#include "pkt_queue.h"

#include "octosal.h"
#include "osal_lock.h"

namespace octvc1 {

namespace {

// Runs `fn` on the list under the set's lock; `fallback` for a bad index.
template <typename Fn, typename R>
R WithList(uint32_t list, tPKTAPI_PKT_Q_INF* q, R fallback, Fn fn) {
  if (q == nullptr || list >= kListCnt) return fallback;
  // Held until `fn` has returned. `fn` must not call another function of this file on the same
  // set, since that would seize the same mutex again from this thread.
  OsalLock lock(q->hMutex);
  if (!lock.owns()) return fallback;
  return fn(q->aQueue[list]);
}

// Where `p` has no neighbour on a side, the list's own head or tail is rewired instead, so
// removing a sole packet leaves both null. `p` must be on `l`; nothing here checks it, and the
// count would go wrong.
void Unlink(tPKTAPI_PKT_Q& l, tPKTAPI_PKT_INF* p) {
  (p->pPrevious ? p->pPrevious->pNext : l.pPktHead) = p->pNext;
  (p->pNext ? p->pNext->pPrevious : l.pPktTail) = p->pPrevious;
  p->pPrevious = p->pNext = nullptr;
  --l.ulPktCnt;
}

void Append(tPKTAPI_PKT_Q& l, tPKTAPI_PKT_INF* p) {
  p->pNext = nullptr;
  p->pPrevious = l.pPktTail;
  (l.pPktTail ? l.pPktTail->pNext : l.pPktHead) = p;
  l.pPktTail = p;
  ++l.ulPktCnt;
}

uint32_t Elapsed(const tPKTAPI_PKT_Q& l, const tPKTAPI_PKT_INF* p) {
  return PktApiInstCalcElapsedTimeMs(OctOsalGetTimeMs(l.pOsContext), p->ulStartTimeMs);
}

}  // namespace

void PktApiPktInit(tPKTAPI_PKT_INF* pkt, uint32_t owner_q) {
  pkt->ulOwnerQ = owner_q;
  pkt->RecvParms.pPayload = pkt->Area.Buffer();
  pkt->RecvParms.ulMaxPayloadLength = kPktBufferSize;
}

uint32_t PktApiPktQueueOpen(tPOCT_VOID os_context, tPKTAPI_PKT_Q_INF* q) {
  if (OctOsalMutexOpen(os_context, &q->hMutex) != 0) {
    // A null mutex marks the set as not open, which lets PktApiPktQueueClose be called after a
    // failed open.
    q->hMutex = nullptr;
    return cOCTVC1_PKT_API_RC_OS_ERROR;
  }
  for (tPKTAPI_PKT_Q& l : q->aQueue) l = tPKTAPI_PKT_Q{0, nullptr, nullptr, os_context};
  return 0;
}

uint32_t PktApiPktQueueClose(tPKTAPI_PKT_Q_INF* q) {
  if (q->hMutex == nullptr) return 0;
  {
    OsalLock lock(q->hMutex);
    // Packets are only taken off the lists, not freed; their storage belongs to someone else.
    for (tPKTAPI_PKT_Q& l : q->aQueue)
      while (l.pPktHead) Unlink(l, l.pPktHead);
  }
  // The block above ends first so that the lock is released while the mutex still exists.
  OctOsalMutexClose(q->hMutex);
  q->hMutex = nullptr;
  return 0;
}

tPKTAPI_PKT_INF* PktApiPktQueueGet(uint32_t list, tPKTAPI_PKT_Q_INF* q) {
  return WithList(list, q, static_cast<tPKTAPI_PKT_INF*>(nullptr), [](tPKTAPI_PKT_Q& l) {
    tPKTAPI_PKT_INF* p = l.pPktHead;
    if (p) Unlink(l, p);
    return p;
  });
}

// Takes the oldest packet for which both ids match, or returns null and leaves the list as it was.
tPKTAPI_PKT_INF* PktApiPktQueueExtract(uint32_t list, tPKTAPI_PKT_Q_INF* q, uint32_t session_id,
                                       uint32_t transaction_id) {
  return WithList(list, q, static_cast<tPKTAPI_PKT_INF*>(nullptr), [&](tPKTAPI_PKT_Q& l) {
    for (tPKTAPI_PKT_INF* p = l.pPktHead; p; p = p->pNext) {
      if (p->ulSessionId == session_id && p->ulTransactionId == transaction_id) {
        Unlink(l, p);
        return p;
      }
    }
    return static_cast<tPKTAPI_PKT_INF*>(nullptr);
  });
}

uint32_t PktApiPktQueuePut(uint32_t list, tPKTAPI_PKT_Q_INF* q, tPKTAPI_PKT_INF* pkt) {
  return WithList(list, q, uint32_t{cOCTVC1_PKT_API_RC_BAD_PARAM}, [&](tPKTAPI_PKT_Q& l) {
    // The timeout of a packet runs from here, so putting it on a list again restarts its clock. On
    // an error return the packet was not queued and stays with the caller.
    pkt->ulStartTimeMs = OctOsalGetTimeMs(l.pOsContext);
    Append(l, pkt);
    return uint32_t{0};
  });
}

// Takes a chain linked through pNext, such as PktApiPktQueueExtractRange returns. Unlike
// PktApiPktQueuePut it leaves the start times alone.
uint32_t PktApiPktQueuePutList(uint32_t list, tPKTAPI_PKT_Q_INF* q, tPKTAPI_PKT_INF* first) {
  return WithList(list, q, uint32_t{cOCTVC1_PKT_API_RC_BAD_PARAM}, [&](tPKTAPI_PKT_Q& l) {
    for (tPKTAPI_PKT_INF* p = first; p;) {
      // Read before Append, which sets pNext to null and would cut off the rest of the chain.
      tPKTAPI_PKT_INF* next = p->pNext;
      Append(l, p);
      p = next;
    }
    return uint32_t{0};
  });
}

// Hands out one expired packet per call, the first in list order; call it until it returns null to
// collect them all.
tPKTAPI_PKT_INF* PktApiPktQueueTimeoutCheck(uint32_t list, tPKTAPI_PKT_Q_INF* q) {
  return WithList(list, q, static_cast<tPKTAPI_PKT_INF*>(nullptr), [](tPKTAPI_PKT_Q& l) {
    for (tPKTAPI_PKT_INF* p = l.pPktHead; p; p = p->pNext) {
      if (p->ulTimeoutMs != kNoTimeout && Elapsed(l, p) >= p->ulTimeoutMs) {
        Unlink(l, p);
        return p;
      }
    }
    return static_cast<tPKTAPI_PKT_INF*>(nullptr);
  });
}

// Tells how long a wait may last before the next packet on the list expires. With a timeout of 500
// ms and 120 ms elapsed, 380 is left; an overdue packet gives 0, which ends the search since
// nothing can be lower. Without any timed packet the result is kNoTimeout.
uint32_t PktApiPktQueueTimeoutGet(uint32_t list, tPKTAPI_PKT_Q_INF* q) {
  return WithList(list, q, kNoTimeout, [](tPKTAPI_PKT_Q& l) {
    uint32_t least = kNoTimeout;
    for (tPKTAPI_PKT_INF* p = l.pPktHead; p && least != 0; p = p->pNext) {
      if (p->ulTimeoutMs == kNoTimeout) continue;
      uint32_t elapsed = Elapsed(l, p);
      uint32_t left = elapsed >= p->ulTimeoutMs ? 0 : p->ulTimeoutMs - elapsed;
      if (left < least) least = left;
    }
    return least;
  });
}

tPKTAPI_PKT_INF* PktApiPktQueueExtractRange(uint32_t list, tPKTAPI_PKT_Q_INF* q, uint32_t session_id,
                                            uint32_t first, uint32_t last) {
  return WithList(list, q, static_cast<tPKTAPI_PKT_INF*>(nullptr), [&](tPKTAPI_PKT_Q& l) {
    tPKTAPI_PKT_INF* head = nullptr;
    tPKTAPI_PKT_INF** tail = &head;
    // Unsigned distances let the range cross the wrap of the ids: from 0xFFFFFFFE to 1 the span is
    // 3, and id 0 lies at distance 2, so it matches. A span with its top bit set means that `last`
    // is before `first`, as with 5 and 4, and selects nothing.
    uint32_t span = last - first;
    for (tPKTAPI_PKT_INF* p = l.pPktHead; p;) {
      tPKTAPI_PKT_INF* next = p->pNext;
      if (p->ulSessionId == session_id && static_cast<int32_t>(span) >= 0 &&
          p->ulTransactionId - first <= span) {
        Unlink(l, p);
        *tail = p;
        // Unlink has set this pNext to null, so the chain is terminated after every step and keeps
        // the list's order.
        tail = &p->pNext;
      }
      p = next;
    }
    return head;
  });
}

// The count is a snapshot: other threads may change the list as soon as the lock is released. A
// failed lock also reads as 0.
uint32_t PktApiPktQueueCountGet(uint32_t list, tPKTAPI_PKT_Q_INF* q) {
  return WithList(list, q, uint32_t{0}, [](tPKTAPI_PKT_Q& l) { return l.ulPktCnt; });
}

}  // namespace octvc1
