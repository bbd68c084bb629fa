// The one set of instance parameters the library uses for every instance
// (module links and discovery), over the raw-Ethernet transport.
#pragma once

#include <cstdint>

#include "octvc1/octvc1_pkt_api.h"

namespace octvc1 {

tOCTVC1_PKT_API_INST_INIT_PARMS LinkInstParms(const uint8_t local_mac[6]);

}  // namespace octvc1
