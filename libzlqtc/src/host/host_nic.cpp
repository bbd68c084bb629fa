// Host Ethernet interfaces: detection through the interface-control requests
// and lookup by name or MAC in the library's interface table.
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "module/init_cfg.h"
#include "octvc1/octvc1_text.h"
#include "util/bounded_text.h"
#include "zlq_wire/scoped_fd.h"
#include "zlqtc/zlqtc_host_nic.h"

namespace {

using Table = std::array<system_eth_cfg_t, ZLQTC_MAX_SYS_ETH_CFG>;

constexpr std::size_t kListedEntries = 20;  // room asked for in the interface list
constexpr short kUpAndRunning = IFF_UP | IFF_RUNNING;
constexpr const char* kRule = "====================================================================\n";

// The interface table; lookups hand out pointers into it, so it lives as long
// as the process. Written only by detection (no lock, see the header).
Table sys_cfg{};
std::size_t sys_cfg_sz = 0;

void SetIp(zlqtc_ip_t* out, uint32_t ip) {
  out->ip = ip;
  zlqtc_codec_ipv4_hex_to_str(ip, out->ip_str, sizeof out->ip_str);
}

// An interface request naming the interface, the name cut to fit.
ifreq RequestFor(std::string_view name) {
  ifreq req{};
  zlqtc::CopyText(req.ifr_name, name);
  return req;
}

// Reads one IPv4 address of the interface (address or netmask) in host order.
bool ReadAddress(int fd, unsigned long request, const char* request_name, const system_eth_cfg_t& rec,
                 zlqtc_ip_t* out) {
  ifreq req = RequestFor(zlqtc::FieldText(rec.name));
  if (ioctl(fd, request, &req) < 0) {
    ZLQTC_ERROR("IF=%s %s: %s\n", rec.name, request_name, std::strerror(errno));
    return false;
  }
  sockaddr_in sin;
  std::memcpy(&sin, &req.ifr_addr, sizeof sin);
  SetIp(out, ntohl(sin.sin_addr.s_addr));
  return true;
}

bool ReadMac(int fd, system_eth_cfg_t* rec) {
  ifreq req = RequestFor(zlqtc::FieldText(rec->name));
  if (ioctl(fd, SIOCGIFHWADDR, &req) < 0) {
    ZLQTC_ERROR("IF=%s SIOCGIFHWADDR: %s\n", rec->name, std::strerror(errno));
    return false;
  }
  std::memcpy(rec->mac.mac, req.ifr_hwaddr.sa_data, sizeof rec->mac.mac);
  OctVocSamplesMacAddr2Str(rec->mac.mac_str, rec->mac.mac);
  return true;
}

// Brings the interface up unless it is; false when that fails.
bool BringUp(int fd, system_eth_cfg_t* rec) {
  if ((rec->flags & IFF_UP) != 0) return true;
  ifreq req = RequestFor(zlqtc::FieldText(rec->name));
  req.ifr_flags = static_cast<short>(rec->flags | kUpAndRunning);
  if (ioctl(fd, SIOCSIFFLAGS, &req) < 0) {
    ZLQTC_ERROR("IF=%s SIOCSIFFLAGS: %s\n", rec->name, std::strerror(errno));
    return false;
  }
  rec->set_if_up = 1;
  ZLQTC_INFO("Bringing up %s \n", rec->name);
  return true;
}

// The default gateway when there is one and it lies in the interface's
// subnet, else the interface's own address.
void AssignGateway(system_eth_cfg_t* rec, std::optional<uint32_t> default_gateway) {
  const bool on_subnet = default_gateway && ((*default_gateway ^ rec->ip.ip) & rec->mask.ip) == 0;
  SetIp(&rec->gateway, on_subnet ? *default_gateway : rec->ip.ip);
}

// Fills *rec for one listed interface; false when the interface is passed over.
bool ReadInterface(int fd, std::string_view name, std::optional<uint32_t> default_gateway,
                   system_eth_cfg_t* rec) {
  ifreq req = RequestFor(name);
  if (ioctl(fd, SIOCGIFFLAGS, &req) < 0) return false;
  const auto flags = static_cast<uint16_t>(req.ifr_flags);
  if ((flags & (IFF_LOOPBACK | IFF_POINTOPOINT)) != 0) return false;

  *rec = system_eth_cfg_t{};
  rec->init = 1;
  zlqtc::CopyText(rec->name, name);
  rec->flags = flags;
  if (!BringUp(fd, rec) || !ReadMac(fd, rec) ||
      !ReadAddress(fd, SIOCGIFADDR, "SIOCGIFADDR", *rec, &rec->ip) ||
      !ReadAddress(fd, SIOCGIFNETMASK, "SIOCGIFNETMASK", *rec, &rec->mask))
    return false;
  AssignGateway(rec, default_gateway);
  return true;
}

const system_eth_cfg_t* FindByName(const Table& table, std::size_t count, std::string_view name) {
  for (std::size_t i = 0; i < count; ++i) {
    if (zlqtc::FieldText(table[i].name) == name) return &table[i];
  }
  return nullptr;
}

// An interface this library brought up in an earlier detection is up now;
// keep the record saying so, with the flags from before the change.
void KeepEarlierBringUp(system_eth_cfg_t* rec) {
  const system_eth_cfg_t* before = FindByName(sys_cfg, sys_cfg_sz, zlqtc::FieldText(rec->name));
  if (before == nullptr || before->set_if_up == 0) return;
  rec->set_if_up = 1;
  rec->flags = before->flags;
}

}  // namespace

extern "C" {

int zlqtc_detect_eth_dev(void) {
  zlqtc_ip_t route{};
  std::optional<uint32_t> default_gateway;
  if (zlq_tc_get_gateway_ip(&route) == 0) default_gateway = route.ip;

  octvc1::ScopedFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!fd.ok()) return -1;

  std::array<ifreq, kListedEntries> listed{};
  ifconf ifc{};
  ifc.ifc_len = static_cast<int>(sizeof listed);
  ifc.ifc_req = listed.data();
  if (ioctl(fd.get(), SIOCGIFCONF, &ifc) < 0) {
    ZLQTC_ERROR("ioctl(SIOGIFCONF)\n");
    return -1;
  }

  ZLQTC_INFO("%s", kRule);
  ZLQTC_INFO("\n");
  ZLQTC_INFO("Detected Local Ethernet Interfaces:\n");

  // Built apart and then stored whole: a repeated detection replaces the
  // table instead of adding to it.
  Table found{};
  std::size_t count = 0;
  const std::size_t entries =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(ifc.ifc_len, 0)) / sizeof(ifreq), found.size());
  for (std::size_t i = 0; i < entries && count < found.size(); ++i) {
    const std::string_view name = zlqtc::FieldText(listed[i].ifr_name);
    ZLQTC_DEBUG("\t%-10s\n", zlqtc::Terminated(listed[i].ifr_name).data());
    // Each further IPv4 address of an interface is listed under its name again.
    if (FindByName(found, count, name) != nullptr) continue;
    if (!ReadInterface(fd.get(), name, default_gateway, &found[count])) continue;
    KeepEarlierBringUp(&found[count]);
    ++count;
  }

  if (count == 0) ZLQTC_ERROR("\tNo Local Ethernet Intefaces Found!\n");
  ZLQTC_INFO("\n");
  ZLQTC_INFO("%s", kRule);

  sys_cfg = found;
  sys_cfg_sz = count;
  return static_cast<int>(count);
}

int zlqtc_find_ethconf(const char* ethname, const uint8_t* mac, system_eth_cfg_t** eth_cfg) {
  if (eth_cfg == nullptr) return -1;
  *eth_cfg = nullptr;
  for (std::size_t i = 0; i < sys_cfg_sz; ++i) {
    system_eth_cfg_t& rec = sys_cfg[i];
    if (rec.init != 1) continue;
    const bool name_matches = ethname != nullptr && strncasecmp(rec.name, ethname, sizeof rec.name) == 0;
    const bool mac_matches = mac != nullptr && std::memcmp(rec.mac.mac, mac, sizeof rec.mac.mac) == 0;
    if (name_matches || mac_matches) {
      *eth_cfg = &rec;
      return 0;
    }
  }
  return -1;
}

}  // extern "C"
