// Discovery walks every Ethernet interface, and detection keeps only the
// modules behind the configured ones: when that leaves none, the map still
// tells where modules were seen.
#include "no_module_report.h"

#include <ifaddrs.h>
#include <netpacket/packet.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "log.h"
#include "settings.h"
#include "zlqtc/zlqtc_modules.h"

namespace zlqsrv {

namespace {

// Explains in the log why no module is left, by sorting the adapters of the discovery map by
// whether their MAC is configured in g_init. Unconfigured adapters are listed with their module
// counts, while configured ones are only summed, and that sum picks the closing message. MAC texts
// are compared without regard to case and shown as this host's interface names where one matches.
bool SameMac(const char* a, const char* b) { return strncasecmp(a, b, ZLQTC_MAC_STR_SZ) == 0; }

// The names of this host's interfaces with that MAC text, or the text itself
// when none has it.
std::string InterfaceNames(const char* mac_text) {
  std::string names;
  ifaddrs* list = nullptr;
  // On failure names stays empty, so the caller still gets the MAC text.
  if (getifaddrs(&list) == 0) {
    for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
      // getifaddrs gives an entry per address, and the address may be null; only AF_PACKET entries
      // carry the hardware address.
      if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_PACKET) continue;
      const auto* link = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
      if (link->sll_halen != ZLQTC_MAX_ETH_SZ) continue;
      const unsigned char* mac = link->sll_addr;
      char text[ZLQTC_MAC_STR_SZ];
      std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2], mac[3],
                    mac[4], mac[5]);
      if (!SameMac(text, mac_text)) continue;
      // Several interfaces can share one MAC, as a VLAN and its parent do, giving for example
      // eth0/eth0.5.
      if (!names.empty()) names += "/";
      names += it->ifa_name;
    }
    freeifaddrs(list);
  }
  // strnlen keeps the copy within the field even if the MAC text fills it without a terminator.
  return names.empty() ? std::string(mac_text, strnlen(mac_text, ZLQTC_MAC_STR_SZ)) : names;
}

bool Configured(const char* mac_text) {
  // The second condition stops the walk at the limit should the configured count be larger.
  for (std::uint32_t i = 0; i < g_init.host_nic_vocallo_sz && i < ZLQTC_MAX_HOST_VOCALLO_NIC; ++i) {
    if (SameMac(g_init.host_nic_vocallo_cfg[i].host_mac.mac_str, mac_text)) return true;
  }
  return false;
}

std::string ConfiguredInterfaces() {
  std::string names;
  for (std::uint32_t i = 0; i < g_init.host_nic_vocallo_sz && i < ZLQTC_MAX_HOST_VOCALLO_NIC; ++i) {
    if (!names.empty()) names += ", ";
    names += InterfaceNames(g_init.host_nic_vocallo_cfg[i].host_mac.mac_str);
  }
  return names.empty() ? "none configured" : names;
}

std::string Modules(int count) { return std::to_string(count) + (count == 1 ? " module" : " modules"); }

}  // namespace

void ReportNoModule() {
  std::string elsewhere;
  int behind_configured = 0;
  for (std::uint32_t p = 0; p < zlqtc_nv_map_sz && p < ZLQTC_MAX_HOST_VOCALLO_NIC; ++p) {
    const zlqtc_nic_vocallo_map_t& adapter = zlqtc_nv_map[p];
    // An adapter without modules counts on neither side.
    if (adapter.voc_mods_sz <= 0) continue;
    if (Configured(adapter.nic_mac.mac_str)) {
      behind_configured += adapter.voc_mods_sz;
      continue;
    }
    if (!elsewhere.empty()) elsewhere += ", ";
    // Two modules behind an unconfigured eth1 read "eth1 (2 modules)".
    elsewhere += InterfaceNames(adapter.nic_mac.mac_str) + " (" + Modules(adapter.voc_mods_sz) + ")";
  }
  if (!elsewhere.empty()) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR,
               "Error: modules found behind %s, which the configuration does not name\n", elsewhere.c_str());
  }
  const std::string configured = ConfiguredInterfaces();
  // Zero means discovery saw nothing there; otherwise modules were seen but none was usable, and
  // the message gives their number.
  if (behind_configured == 0) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR,
               "Error: no module found behind the configured interfaces (%s): the server ends\n",
               configured.c_str());
  } else {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR,
               "Error: no module behind the configured interfaces (%s) could be used (%s found): the server "
               "ends\n",
               configured.c_str(), Modules(behind_configured).c_str());
  }
}

}  // namespace zlqsrv
