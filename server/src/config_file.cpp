// Reading the configuration file with libxml2.
#include "config_file.h"

#include <arpa/inet.h>
#include <libxml/parser.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ipv4_text.h"
#include "log.h"
#include "settings.h"
#include "zlqtc/zlqtc_host_nic.h"

namespace zlqsrv {

namespace {

// Turns the XML configuration into the server's settings and g_init's host-interface entries.
// zlqtc_parse_xml_config_file detects the interfaces, which parse_vocallo later looks up by name,
// then reads the document and hands it to ApplyConfigDocument for the walk. A param of settings
// goes straight into a global variable; a vocallo element fills one entry with values derived from
// its interface, and its params then override them. The first bad value ends the walk with -1, and
// values stored before it stay, so the results must not be used after a failure.
constexpr std::uint32_t kDefaultBaseUdp = 10000;
// Held in 64 bits so that adding it to a 32-bit port cannot wrap: 4294967295 + 2000 stays above
// 65536 and is refused, where 32 bits would give 1999. The highest base that passes is 63536,
// whose block ends at port 65535.
constexpr std::uint64_t kUdpPortsPerModule = 2000;
constexpr std::uint32_t kMaxCpuThreshold = 95;

// Index of the entry being filled, -1 before the first vocallo element. Once FillEntry has run,
// g_init.host_nic_vocallo_sz is one higher.
int host_nic_vocallo_idx = -1;

// Strings from xmlGetProp belong to the caller and must go back through xmlFree; with this deleter
// every early return releases them.
struct XmlFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlFree>;

bool Named(const xmlNode* node, const char* name) {
  // The type test is needed because the children of an element also include text nodes, such as
  // the white space between tags, and comments.
  return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

const char* Text(const XmlText& text) { return reinterpret_cast<const char*>(text.get()); }

bool Is(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

// A value where a number is expected: decimal digits only, within 32 bits.
bool ReadNumber(const char* where, const char* name, const char* value, std::uint32_t* number) {
  const std::size_t length = std::strlen(value);
  // The largest ten-digit number, 9999999999, still fits strtoull, so the comparison sees the true
  // value: 4294967295 passes and 4294967296 is refused. A sign or a space fails the digit test.
  if (length == 0 || length > 10 || std::strspn(value, "0123456789") != length ||
      std::strtoull(value, nullptr, 10) > 0xFFFFFFFFull) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: %s param %s: [%s] is not a number\n", where, name, value);
    return false;
  }
  *number = static_cast<std::uint32_t>(std::strtoull(value, nullptr, 10));
  return true;
}

// A host the listener's bind takes without a name lookup: the numeric forms
// getaddrinfo reads for IPv4 (dotted, short and single-number forms alike)
// and IPv6, and "*" for every address. A name would be looked up only when
// the listener starts, and fail there with a message that names no parameter.
bool NumericBindAddress(const char* host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, "0", &hints, &found) != 0) return false;
  freeaddrinfo(found);
  return true;
}

// The scope of an IPv6 address ("fe80::1%eth1") when the address before it
// reads and the scope names no interface of this host: the reason such a
// value is refused. Empty otherwise.
std::string MissingScopeInterface(const char* host) {
  const char* percent = std::strchr(host, '%');
  if (percent == nullptr || percent[1] == '\0') return {};
  // For fe80::1%eth9 this is fe80::1, and percent + 1 points at eth9. When the result is empty,
  // parse_settings logs its general message instead.
  const std::string address(host, percent);
  in6_addr bytes{};
  if (inet_pton(AF_INET6, address.c_str(), &bytes) != 1) return {};
  if (if_nametoindex(percent + 1) != 0) return {};
  return percent + 1;
}

// Logs the refusal; -1.
int OutOfRange(const char* where, const char* name, const char* value, const char* range) {
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: %s param %s: [%s] is out of range (%s)\n", where, name, value,
             range);
  return -1;
}

// The param's name and value; false (logged) when either is missing.
bool ReadParam(xmlNode* param, XmlText* name, XmlText* value) {
  // xmlGetProp returns a new string, or null when the attribute is absent, and reset takes
  // ownership of it. An attribute that is present but empty counts as given.
  name->reset(xmlGetProp(param, reinterpret_cast<const xmlChar*>("name")));
  value->reset(xmlGetProp(param, reinterpret_cast<const xmlChar*>("value")));
  if (*name && *value) return true;
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "XML parameter missing either name or value\n");
  return false;
}

// Stores each value as soon as it passes its check, so of a param given twice the last one wins. A
// name that matches no branch is skipped without a message.
int parse_settings(xmlNode* settings) {
  for (xmlNode* param = settings->children; param != nullptr; param = param->next) {
    if (!Named(param, "param")) continue;
    XmlText name_text, value_text;
    if (!ReadParam(param, &name_text, &value_text)) return -1;
    const char* name = Text(name_text);
    const char* value = Text(value_text);
    std::uint32_t number = 0;
    if (Is(name, "bindaddr")) {
      // What the bind gets is the stored text, cut to the setting's size.
      char host[sizeof zlqtc_server_ip_str];
      std::snprintf(host, sizeof host, "%s", value);
      if (!NumericBindAddress(host)) {
        const std::string scope = MissingScopeInterface(host);
        if (!scope.empty()) {
          ZLQSRV_LOG(
              ZLQTC_LOGLEVEL_ERROR,
              "Error: settings param %s: [%s] has the scope %s, which names no interface of this host\n",
              name, value, scope.c_str());
          return -1;
        }
        ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR,
                   "Error: settings param %s: [%s] is not an address to bind (a numeric IPv4 or IPv6 "
                   "address of at most %d characters, not a host name)\n",
                   name, value, static_cast<int>(sizeof host - 1));
        return -1;
      }
      std::memcpy(zlqtc_server_ip_str, host, sizeof host);
      ZLQSRV_LOG(ZLQTC_LOGLEVEL_INFO, "Found SOAP bindaddr = %s\n", zlqtc_server_ip_str);
    } else if (Is(name, "bindport")) {
      if (!ReadNumber("settings", name, value, &number)) return -1;
      if (number < 1 || number > 65535) return OutOfRange("settings", name, value, "1..65535");
      zlqtc_server_port = number;
      ZLQSRV_LOG(ZLQTC_LOGLEVEL_INFO, "Found SOAP bindport = %d\n", static_cast<int>(number));
    } else if (Is(name, "cpuhigh") || Is(name, "cpulow")) {
      if (!ReadNumber("settings", name, value, &number)) return -1;
      if (number > kMaxCpuThreshold) return OutOfRange("settings", name, value, "0..95");
      const bool high = Is(name, "cpuhigh");
      (high ? zlqtc_cpu_high : zlqtc_cpu_low) = number;
      ZLQSRV_LOG(ZLQTC_LOGLEVEL_INFO,
                 high ? "Found CPU high threshold = %d\n" : "Found CPU low threshold = %d\n",
                 static_cast<int>(number));
    }
  }
  return 0;
}

// Fills the entry from the interface record, before the element's params.
void FillEntry(zlqtc_host_nic_vocallo_cfg_t& entry, const system_eth_cfg_t& eth) {
  entry = zlqtc_host_nic_vocallo_cfg_t{};
  std::memcpy(entry.host_mac.mac_str, eth.mac.mac_str, sizeof entry.host_mac.mac_str);
  // The copy above takes the full width of the field, so its last byte is set to zero to end the
  // text whatever the source held.
  entry.host_mac.mac_str[sizeof entry.host_mac.mac_str - 1] = '\0';
  zlqtc_codec_ipv4_str_hex(eth.ip.ip_str, &entry.host_ip);
  zlqtc_codec_ipv4_str_hex(eth.mask.ip_str, &entry.host_ip_netmask);
  zlqtc_codec_ipv4_str_hex(eth.mask.ip_str, &entry.vocallo_ip_netmask);
  ++g_init.host_nic_vocallo_sz;
  entry.vocallo_ip = (entry.host_ip & entry.host_ip_netmask) | 100;  // host 100 of the subnet
  entry.gateway_ip = eth.gateway.ip;
  entry.vocallo_base_udp_port = kDefaultBaseUdp;
  entry.silence_suppression = 0;
}

int ApplyVocalloParam(zlqtc_host_nic_vocallo_cfg_t& entry, const char* name, const char* value) {
  const int index = host_nic_vocallo_idx;
  std::uint32_t number = 0;
  if (Is(name, "baseudp") || Is(name, "base_udp")) {
    if (!ReadNumber("vocallo", name, value, &number)) return -1;
    // 0 is accepted and leaves the port as it is, which is 10000 unless an earlier param changed
    // it.
    if (number > 0) {
      // At least the first module's block of ports must stay below 65536;
      // the library refuses each further module whose block would not.
      if (number + kUdpPortsPerModule > 65536) return OutOfRange("vocallo", name, value, "1..63536");
      ZLQSRV_LOG(ZLQTC_LOGLEVEL_INFO, "Vocallo [%i]:  base_udp %i\n", index, static_cast<int>(number));
      entry.vocallo_base_udp_port = number;
    }
  }
  if (Is(name, "vocalloaddr")) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_INFO, "Vocallo [%i]:  vocalloaddr %s\n", index, value);
    std::uint32_t address = 0;
    if (zlqtc_codec_ipv4_str_hex(value, &address) != 0) {
      ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: vocallo param %s: [%s] is not an IPv4 address\n", name, value);
      return -1;
    }
    entry.vocallo_ip = address;
  }
  if (Is(name, "vocallo_base_addr") || Is(name, "base_ip_octet")) {
    if (!ReadNumber("vocallo", name, value, &number)) return -1;
    if (number > 255) return OutOfRange("vocallo", name, value, "0..255");
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_INFO, "Vocallo [%i]:  vocallo_base_addr/base_ip_octet %s\n", index, value);
    entry.vocallo_ip = (entry.vocallo_ip & entry.vocallo_ip_netmask) | number;
  }
  if (Is(name, "silence_suppression")) {
    if (!ReadNumber("vocallo", name, value, &number)) return -1;
    if (number > 255) return OutOfRange("vocallo", name, value, "0..255");
    if (number > 0) {
      ZLQSRV_LOG(ZLQTC_LOGLEVEL_INFO, "Vocallo [%i]:  silence_suppression %i\n", index,
                 static_cast<int>(number));
      entry.silence_suppression = static_cast<std::uint8_t>(number);
    }
  }
  return 0;
}

int parse_vocallo(xmlNode* vocallo) {
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, " cur->name = %s\n", reinterpret_cast<const char*>(vocallo->name));
  // Tested before the increment, so the index stays below ZLQTC_MAX_HOST_VOCALLO_NIC even when the
  // file has too many elements.
  if (host_nic_vocallo_idx + 1 >= ZLQTC_MAX_HOST_VOCALLO_NIC) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: more than %d vocallo elements\n", ZLQTC_MAX_HOST_VOCALLO_NIC);
    return -1;
  }
  ++host_nic_vocallo_idx;
  const XmlText name_text(xmlGetProp(vocallo, reinterpret_cast<const xmlChar*>("name")));
  if (!name_text) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: vocallo element without a name\n");
    return -1;
  }
  const char* eth_name = Text(name_text);
  system_eth_cfg_t* eth = nullptr;
  // A call that reports success but leaves eth null is refused as well, since the entry is filled
  // through that pointer.
  if (zlqtc_find_ethconf(eth_name, nullptr, &eth) != 0 || eth == nullptr) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: failed to find eth dev %s\n", eth_name);
    return -1;
  }
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_INFO, "Eth Dev %s mac %s\n", eth_name, eth->mac.mac_str);
  zlqtc_host_nic_vocallo_cfg_t& entry = g_init.host_nic_vocallo_cfg[host_nic_vocallo_idx];
  // Must run before the loop over the params, because it clears the entry and would wipe out what
  // they set.
  FillEntry(entry, *eth);
  for (xmlNode* param = vocallo->children; param != nullptr; param = param->next) {
    if (!Named(param, "param")) continue;
    XmlText name, value;
    if (!ReadParam(param, &name, &value)) return -1;
    if (ApplyVocalloParam(entry, Text(name), Text(value)) != 0) return -1;
  }
  return 0;
}

int parse_server_configuration(xmlNode* first) {
  for (xmlNode* node = first; node != nullptr; node = node->next) {
    if (Named(node, "settings")) {
      if (parse_settings(node) != 0) return -1;
    } else if (Named(node, "vocallos")) {
      for (xmlNode* vocallo = node->children; vocallo != nullptr; vocallo = vocallo->next) {
        if (Named(vocallo, "vocallo") && parse_vocallo(vocallo) != 0) return -1;
      }
    }
  }
  // The pair is checked once both may have been given, in either order.
  if (!(zlqtc_cpu_low < zlqtc_cpu_high)) {
    // The comparison is strict, so 80 and 80 is refused. It also runs when the file gives one
    // threshold or none, on the values the variables already hold.
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: settings cpulow %u must be below cpuhigh %u\n", zlqtc_cpu_low,
               zlqtc_cpu_high);
    return -1;
  }
  return 0;
}

}  // namespace

int ApplyConfigDocument(xmlDoc* document, const char* path) {
  // The index and the count start over together, so a second document fills the entries from 0
  // again. The settings variables are not reset: a param the document omits keeps its earlier
  // value.
  host_nic_vocallo_idx = -1;
  g_init.host_nic_vocallo_sz = 0;
  xmlNode* root = xmlDocGetRootElement(document);
  // The root element's own name is not checked; an empty document, which has no root, fails here.
  if (root == nullptr || parse_server_configuration(root->children) != 0) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: could not parse file %s\n", path);
    return -1;
  }
  return 0;
}

int zlqtc_parse_xml_config_file(const char* path) {
  const int interfaces = zlqtc_detect_eth_dev();
  if (interfaces < 0) return interfaces;
  // No interface at all must become -1, because passing on the 0 would read as success.
  if (interfaces == 0) return -1;
  xmlCheckVersion(20706);
  // Local file only: no network fetch of anything it may refer to.
  xmlDoc* document = xmlReadFile(path, nullptr, XML_PARSE_NONET);
  if (document == nullptr) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: could not parse file %s\n", path);
    xmlCleanupParser();
    return -1;
  }
  const int result = ApplyConfigDocument(document, path);
  xmlFreeDoc(document);
  // Releases libxml2's process-wide state, so it comes after xmlFreeDoc, and no other thread may
  // be using libxml2 at that moment.
  xmlCleanupParser();
  return result;
}

}  // namespace zlqsrv
