// Where each record of an instance lies in the caller's block. Sizing and
// initialisation both use this one layout, so the size reported is exactly
// the size carved.
#pragma once

#include <cstddef>
#include <cstdint>

#include "octvc1/octvc1_pkt_api.h"

namespace octvc1 {

struct InstLayout {
  uint32_t queue_cnt = 0;
  uint32_t pkt_cnt = 0;
  uint32_t cnct_cnt = 0;
  uint32_t sess_per_cnct = 0;
  size_t queues_offset = 0;
  size_t pkts_offset = 0;
  size_t cncts_offset = 0;
  size_t sessions_offset = 0;
  size_t total = 0;
};

// False when the counts give no valid block (zero or 0x..FF connections or
// sessions, or a size beyond 32 bits).
bool ComputeInstLayout(const tOCTVC1_PKT_API_INST_INIT_PARMS& parms, InstLayout* layout);

}  // namespace octvc1
