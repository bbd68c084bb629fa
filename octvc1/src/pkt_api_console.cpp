// Console choice of the host adapter and of the module port for a module
// link opened without addresses.
#include "pkt_api_console.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "octvc1/octvc1_pkt_api_link.h"
#include "octvc1/octvc1_text.h"

namespace octvc1 {

namespace {

// Turns numbered menus on a pair of streams into a MAC address. AskIndex repeats a question until
// ReadAnswer yields a number in range, and both dialogues rest on it. The adapter dialogue finds
// its candidates by probing indexes from 0 until a query fails; the module dialogue runs a
// discovery and passes the result to ChooseRemoteMacAddr, which picks a device and then a port. A
// question is asked only where there is more than one candidate.
constexpr uint32_t kMaxAdapters = 512;
constexpr uint32_t kDiscoverWindowMs = 2000;
constexpr size_t kMacTextLen = 18;

// The leading decimal number of one line of at most 79 characters; the rest
// of a longer line is skipped so that it is not read as the next answer.
long long ReadAnswer(std::FILE* in) {
  char line[80];
  // The 0 returned at the end of input is an answer AskIndex accepts, so a closed stream selects
  // the default instead of repeating the question forever.
  if (std::fgets(line, sizeof line, in) == nullptr) return 0;
  // No newline in the buffer means the line was longer than it, or was the last one and
  // unterminated; in the second case the loop meets EOF at once.
  if (std::strchr(line, '\n') == nullptr) {
    int c;
    while ((c = std::fgetc(in)) != EOF && c != '\n') {
    }
  }
  // Text without a leading number gives 0, the default. A number too large for the type saturates,
  // so it fails the range check in AskIndex instead of wrapping into a valid index.
  return std::strtoll(line, nullptr, 10);
}

uint32_t QueryAdapter(uint32_t index, uint8_t mac[6]) {
  tOCTVC1_PKT_API_SYSTEM_GET_MAC_ADDR_PARMS p{};
  p.ulAdaptorIndex = index;
  uint32_t rc = OctVc1PktApiGetLocalMacAddr(&p);
  if (rc == 0) std::memcpy(mac, p.abyLocalMac, 6);
  return rc;
}

// Used as a temporary inside a print call: it lives until the whole call has finished, so the
// pointer from c_str() stays valid that long. Do not keep that pointer in a variable.
struct MacText {
  explicit MacText(const uint8_t mac[6]) { OctVocSamplesMacAddr2Str(text.data(), mac); }
  const char* c_str() const { return text.data(); }
  std::array<char, kMacTextLen + 2> text{};
};

// Reduces a device's port table to Ethernet ports 0 and 1, the two the dialogue can offer. Other
// ports are passed over, and the reported count is capped at the array size. If a port id occurs
// twice, the later entry wins.
tOCTVOCSAMPLES_DEV_PORT_INFO PortsOf(const tOCTVC1_PKT_API_DEV_INFO& dev) {
  tOCTVOCSAMPLES_DEV_PORT_INFO ports{};
  for (uint32_t i = 0; i < dev.ulPortCnt && i < cOCTVC1_PKT_API_DEV_PORT_MAX; ++i) {
    const tOCTVC1_PKT_API_DEV_PORT_INFO& port = dev.aPortInfo[i];
    if (port.ulPortType != cOCTVC1_PKT_API_DEV_PORT_TYPE_ETH) continue;
    if (port.Type.Eth.ulPortId == 0) {
      std::memcpy(ports.abyPort0MacAddr, port.Type.Eth.abyMacAddr, 6);
      ports.fIsPort0Reachable = port.fReachable;
    } else if (port.Type.Eth.ulPortId == 1) {
      std::memcpy(ports.abyPort1MacAddr, port.Type.Eth.abyMacAddr, 6);
      ports.fIsPort1Reachable = port.fReachable;
    }
  }
  return ports;
}

}  // namespace

// `count` must be at least 1, since no answer is below 0 and the loop would not end.
uint32_t AskIndex(std::FILE* in, std::FILE* out, const char* question, uint32_t count) {
  for (;;) {
    std::fputs(question, out);
    std::fflush(out);
    long long answer = ReadAnswer(in);
    // Compared at full width before narrowing: 4294967296 cast first would become 0 and pass as
    // the default.
    if (answer >= 0 && answer < static_cast<long long>(count)) return static_cast<uint32_t>(answer);
  }
}

uint32_t GetNumLocalNetworkAdapters() {
  uint8_t mac[6];
  uint32_t count = 0;
  while (count < kMaxAdapters && QueryAdapter(count, mac) == 0) ++count;
  return count;
}

uint32_t SelectLocalMacAddr(std::FILE* in, std::FILE* out, uint8_t mac[6]) {
  uint32_t count = GetNumLocalNetworkAdapters();
  if (count == 0) {
    std::fputs("No network adapters found\n\n", out);
    return cOCTVC1_PKT_API_RC_LOCAL_MAC_INDEX_NOT_FOUND;
  }
  uint32_t chosen = 0;
  if (count > 1) {
    std::fputs("Local network adapters:\n", out);
    uint8_t listed[6];
    uint32_t shown = 0;
    // The adapters are queried again while listing, and `shown` rather than `count` bounds the
    // answer, so the operator can only pick an index that was printed.
    for (; shown < kMaxAdapters && QueryAdapter(shown, listed) == 0; ++shown)
      std::fprintf(out, " [%u]: %s\n", shown, MacText(listed).c_str());
    chosen = AskIndex(in, out, "Select an adapter [default: 0]: ", shown);
    std::fputs("\n", out);
  }
  return QueryAdapter(chosen, mac);
}

uint32_t SelectRemoteMacAddr(std::FILE* in, std::FILE* out, tPOCTVC1_PKT_API_INST inst, uint8_t mac[6]) {
  auto found = std::make_unique<tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS>();
  found->ulTimeoutMs = kDiscoverWindowMs;
  // The block starts zeroed, so a discovery that fills in nothing reads as no devices.
  OctVc1PktApiInstDiscoverDev(inst, found.get());  // only the devices found count
  return ChooseRemoteMacAddr(in, out, found.get(), mac);
}

uint32_t ChooseRemoteMacAddr(std::FILE* in, std::FILE* out,
                             const tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS* found, uint8_t mac[6]) {
  const uint32_t count = std::min<uint32_t>(found->ulDeviceCnt, cOCTVC1_PKT_API_DEV_MAX);
  if (count == 0) {
    std::fputs("No Vocallo device found\n\n", out);
    return cOCTVC1_PKT_API_RC_TRANSPORT_ERROR;
  }
  uint32_t device = 0;
  if (count > 1) {
    std::fputs("Vocallo devices:\n", out);
    for (uint32_t d = 0; d < count; ++d) {
      // The label counts from 1 but the answer from 0: entering 0 selects "Vocallo 1".
      std::fprintf(out, " [%u]: Vocallo %u\n", d, d + 1);
      const tOCTVC1_PKT_API_DEV_INFO& dev = found->aDeviceInfo[d];
      for (uint32_t i = 0; i < dev.ulPortCnt && i < cOCTVC1_PKT_API_DEV_PORT_MAX; ++i) {
        const tOCTVC1_PKT_API_DEV_PORT_INFO& port = dev.aPortInfo[i];
        if (port.ulPortType == cOCTVC1_PKT_API_DEV_PORT_TYPE_ETH && port.fReachable)
          std::fprintf(out, "  Port %u: %s\n", port.Type.Eth.ulPortId,
                       MacText(port.Type.Eth.abyMacAddr).c_str());
      }
    }
    device = AskIndex(in, out, "Select a device [default: 0]: ", count);
    std::fputs("\n", out);
  }
  tOCTVOCSAMPLES_DEV_PORT_INFO ports = PortsOf(found->aDeviceInfo[device]);
  uint32_t port = 0;
  // Only two reachable ports call for a question; when port 1 alone is reachable it is taken
  // silently.
  if (ports.fIsPort0Reachable && ports.fIsPort1Reachable) {
    std::fputs("Two reachable ports were found:\n", out);
    std::fprintf(out, " [0]: Port 0: %s\n", MacText(ports.abyPort0MacAddr).c_str());
    std::fprintf(out, " [1]: Port 1: %s\n", MacText(ports.abyPort1MacAddr).c_str());
    port = AskIndex(in, out, "Select a port [default: 0]: ", 2);
    std::fputs("\n", out);
  } else if (ports.fIsPort1Reachable) {
    port = 1;
  }
  std::memcpy(mac, port == 0 ? ports.abyPort0MacAddr : ports.abyPort1MacAddr, 6);
  return 0;
}

}  // namespace octvc1
