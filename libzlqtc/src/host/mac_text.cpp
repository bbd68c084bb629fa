// The library's MAC text.
#include <cstdio>

#include "cmds/cmd_execute.h"

// Writes six bytes as two-digit lower-case hex joined by dashes; a null pointer leaves everything
// untouched.
extern "C" void zlqtc_mac_addr_to_str(char* mac_str, const tOCT_UINT8* mac) {
  if (mac_str == nullptr || mac == nullptr) return;
  std::snprintf(mac_str, ZLQTC_MAC_STR_SZ, "%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2], mac[3],
                mac[4], mac[5]);
}
