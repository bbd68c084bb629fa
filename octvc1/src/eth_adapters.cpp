// Enumerating Ethernet adapters by interface index.
#include "eth_adapters.h"

#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstring>

namespace octvc1::eth {

int OpenQuietPacketSocket() {
  // Protocol 0: no frame is queued to this socket before it is bound with
  // a protocol, so nothing unfiltered can be read later.
  return socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
}

int ScanAdapters(int sock, const std::function<bool(int, const uint8_t*)>& visit) {
  for (int index = 0; index < kMaxInterfaceIndex; ++index) {
    ifreq req{};
    req.ifr_ifindex = index;
    if (ioctl(sock, SIOCGIFNAME, &req) != 0) continue;
    if (std::strncmp(req.ifr_name, "br", 2) == 0) continue;
    if (ioctl(sock, SIOCGIFHWADDR, &req) != 0) continue;
    if (req.ifr_hwaddr.sa_family != ARPHRD_ETHER) continue;
    uint8_t mac[6];
    std::memcpy(mac, req.ifr_hwaddr.sa_data, sizeof mac);
    if (visit(index, mac)) return index;
  }
  return -1;
}

}  // namespace octvc1::eth
