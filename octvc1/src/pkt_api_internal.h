// Command sending, the receive engine and frame dispatch: the pieces the
// public execute, send and receive calls are made of.
#pragma once

#include <cstdint>

#include "zlq_wire/frame.h"
#include "pkt_api_records.h"

namespace octvc1 {

// What a send needs of its connection, read under the connection lock
// before the session lock is taken (lock order).
struct CnctRoute {
  frame::RoutingHeader routing;
  tPOCT_VOID remote_context = nullptr;
  tPOCT_VOID user_context = nullptr;
};
CnctRoute PktApiCnctRoute(tPKTAPI_CNCT_INF* cnct);

inline constexpr uint32_t kNotQueued = 0xFFFFFFFFu;

// Sends the control frame in `pkt`, first time or again after a reject;
// queues it first on (`queue`, `list`) unless kNotQueued. On a failed send a
// first-time packet goes back to its free list and a re-sent one is
// completed with the transport error. A re-send runs on the receiving
// thread, which holds the instance lock: it neither seizes it nor wakes.
uint32_t PktApiCnctPktSend(tPKTAPI_CNCT_INF* cnct, tPOCT_VOID remote_context, uint32_t list, uint32_t queue,
                           tPKTAPI_PKT_INF* pkt, bool resend);

// Stamps a command (network order, header first) into `pkt` and sends it
// on `list` of the packet's owner queue.
uint32_t PktApiSessCmdSend(tPKTAPI_SESS_INF* sess, uint32_t timeout_ms, tPOCT_VOID user_cmd_context,
                           const void* cmd, uint32_t list, uint32_t expected_rsp, tPKTAPI_PKT_INF* pkt);

// Puts a finished command where its reader looks: list 1 of queue 0 for an
// asynchronous one, else list 1 of its own queue.
void PktApiCompleteCmd(tPKTAPI_INST_INF* inst, tPKTAPI_PKT_INF* pkt);

// The receive engine: waits until a packet of one of `types` (queue
// numbers) is ready and copies it into `recv`; meanwhile receives for
// everyone while it holds the instance lock and completes expired commands
// of `timer_queue`. 0, TIMEOUT or INST_TERMINATED.
uint32_t PktApiInstRecv(tPKTAPI_INST_INF* inst, const uint32_t* types, uint32_t type_cnt,
                        uint32_t timer_queue, tOCTVC1_PKT_API_INST_RECV_PARMS* recv);

// Reads into the queues whatever the transport holds, unless another
// thread holds the instance lock (it is receiving); called before a command
// goes out, so that frames nobody read cannot crowd out its response.
void PktApiInstDrainBeforeSend(tPKTAPI_INST_INF* inst);

// Dispatches one received frame; true when it was queued for a reader.
bool PktApiInstHandleRecvPkt(tPKTAPI_INST_INF* inst, const uint8_t* frame, uint32_t length);

// The waiting list of a command queue: list 1 for queue 4, list 2 otherwise.
inline uint32_t WaitingList(uint32_t queue) { return queue == kQueueAsyncCmd ? kListReady : kListWaiting; }

}  // namespace octvc1
