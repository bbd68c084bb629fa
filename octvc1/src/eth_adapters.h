// Scan of the host's Ethernet adapters by interface index, as the raw
// transport sees them: bridges (names beginning "br") and non-Ethernet
// interfaces are skipped.
#pragma once

#include <cstdint>
#include <functional>

namespace octvc1::eth {

inline constexpr int kMaxInterfaceIndex = 512;

// Opens the packet socket used for the scan (and later for frames): it
// receives nothing until bound with a protocol. -1 on failure.
int OpenQuietPacketSocket();

// Calls `visit(ifindex, mac)` for each considered adapter in index order
// until it returns true; gives that interface index, or -1.
int ScanAdapters(int sock, const std::function<bool(int ifindex, const uint8_t mac[6])>& visit);

}  // namespace octvc1::eth
