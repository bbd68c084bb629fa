// The broadcast and null MAC addresses every caller compares against.
#include "octvc1/octvc1_pkt_api.h"

extern "C" {
const tOCT_UINT8 g_abyPktApiMacAddrBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const tOCT_UINT8 g_abyPktApiMacAddrNull[6] = {0, 0, 0, 0, 0, 0};
}
