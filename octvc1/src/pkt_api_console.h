// The console dialogues of the module-link open: the operator picks the host
// adapter or the module port when the caller gave no address. The streams
// are parameters so that tests can script them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "octvc1/octvc1_pkt_api.h"

namespace octvc1 {

// Asks `question` until the answer (the leading decimal number of a line;
// none, an empty line or the end of input count as 0) is below `count`.
uint32_t AskIndex(std::FILE* in, std::FILE* out, const char* question, uint32_t count);

// Number of host adapters: the local-MAC queries that succeed from index 0.
uint32_t GetNumLocalNetworkAdapters();

// Lets the operator choose the host adapter; its MAC into `mac`.
uint32_t SelectLocalMacAddr(std::FILE* in, std::FILE* out, uint8_t mac[6]);

// Discovers the devices behind `inst` and lets the operator choose a device
// and one of its reachable ports; that port's MAC into `mac`.
uint32_t SelectRemoteMacAddr(std::FILE* in, std::FILE* out, tPOCTVC1_PKT_API_INST inst, uint8_t mac[6]);

// The choice itself, among the devices a discovery found.
uint32_t ChooseRemoteMacAddr(std::FILE* in, std::FILE* out,
                             const tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS* found, uint8_t mac[6]);

}  // namespace octvc1
