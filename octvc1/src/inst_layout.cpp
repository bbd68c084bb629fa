// Sizing of the instance block: the instance record, the queue sets, the
// packets with their buffers, the connections, then their sessions.
#include "inst_layout.h"

#include "pkt_api_records.h"

namespace octvc1 {

// Computes the byte offset of each record array in an instance block, and the block's total size.
// ComputeInstLayout simply adds sizes without padding, which works because of the assertion below:
// record sizes are multiples of the pointer alignment, so an aligned start keeps the arrays behind
// it aligned.
static_assert(alignof(tPKTAPI_INST_INF) <= alignof(std::max_align_t) &&
                  sizeof(tPKTAPI_INST_INF) % alignof(void*) == 0 &&
                  sizeof(tPKTAPI_PKT_Q_INF) % alignof(void*) == 0 &&
                  sizeof(tPKTAPI_PKT_INF) % alignof(void*) == 0 &&
                  sizeof(tPKTAPI_CNCT_INF) % alignof(void*) == 0 &&
                  sizeof(tPKTAPI_SESS_INF) % alignof(void*) == 0,
              "every record must keep the next one pointer-aligned");

bool ComputeInstLayout(const tOCTVC1_PKT_API_INST_INIT_PARMS& p, InstLayout* layout) {
  // Refuses 0 and any count whose low byte is 0xFF: 255 and 511 fail, 256 passes.
  auto usable = [](uint32_t n) { return n != 0 && (n & 0xFF) != 0xFF; };
  if (!usable(p.ulMaxConnection) || !usable(p.ulMaxSession)) return false;
  uint64_t queues = uint64_t{p.ulMaxSyncCmd} + kQueueFixedCnt;
  uint64_t pkts =
      uint64_t{p.ulMaxPendingEvt} + p.ulMaxPendingData + kDiscoverPktCnt + p.ulMaxPendingRsp + p.ulMaxSyncCmd;
  // The product needs 64 bits: 65536 connections with 65536 sessions each give 2^32, which would
  // become 0 in 32 bits and slip past the size limit below.
  uint64_t sessions = uint64_t{p.ulMaxConnection} * p.ulMaxSession;
  uint64_t queues_off = sizeof(tPKTAPI_INST_INF);
  uint64_t pkts_off = queues_off + queues * sizeof(tPKTAPI_PKT_Q_INF);
  uint64_t cncts_off = pkts_off + pkts * sizeof(tPKTAPI_PKT_INF);
  uint64_t sess_off = cncts_off + uint64_t{p.ulMaxConnection} * sizeof(tPKTAPI_CNCT_INF);
  uint64_t total = sess_off + sessions * sizeof(tPKTAPI_SESS_INF);
  if (total > 0xFFFFFFFFu) return false;
  layout->queue_cnt = static_cast<uint32_t>(queues);
  layout->pkt_cnt = static_cast<uint32_t>(pkts);
  layout->cnct_cnt = p.ulMaxConnection;
  layout->sess_per_cnct = p.ulMaxSession;
  layout->queues_offset = queues_off;
  layout->pkts_offset = pkts_off;
  layout->cncts_offset = cncts_off;
  layout->sessions_offset = sess_off;
  layout->total = total;
  return true;
}

}  // namespace octvc1
