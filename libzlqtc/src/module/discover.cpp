// Discovery: the modules behind every host adapter, each probed once through
// a temporary command link, recorded in the exported map.
#include "module/discover.h"

#include <array>
#include <atomic>
#include <cstring>

#include "module/discover_seam.h"
#include "cmds/cmd_execute.h"
#include "cmds/module_maint.h"
#include "context/listed_ctx.h"
#include "context/module_link.h"
#include "octvc1/octvc1_pkt_api_link.h"
#include "zlqtc/zlqtc_modules.h"

extern "C" {
// Asks the packet API for host adapters by rising index until the query fails, and builds one map
// entry per adapter behind which devices were found. DiscoverBehind fills the slot at
// zlqtc_nv_map_sz and ProbePort the module slot at voc_mods_sz; a slot counts only once its
// counter has moved past it, so the next attempt overwrites a failed one. Readers must go by the
// counters, since slots beyond them can hold leftovers. The tables are globals written without a
// lock, so discovery calls must not overlap.
zlqtc_nic_vocallo_map_t zlqtc_nv_map[ZLQTC_MAX_HOST_VOCALLO_NIC];
uint32_t zlqtc_nv_map_sz = 0;
}

std::atomic<zlq_local_mac_query_fn> zlq_local_mac_query{&OctVc1PktApiGetLocalMacAddr};

namespace {

constexpr tOCT_UINT32 kDiscoverWindowMs = 3000;
// Must match the text that zlqtc_mac_addr_to_str writes, dashes included, as IsNullMac compares
// text and not bytes.
constexpr char kNullMacText[] = "00-00-00-00-00-00";

using MacBytes = std::array<std::uint8_t, ZLQTC_MAX_ETH_SZ>;
// Indexed like zlqtc_nv_map and its voc_map, so the tables must be cleared and filled together.
std::array<std::array<MacBytes, ZLQTC_MAX_MAC_RANGE>, ZLQTC_MAX_HOST_VOCALLO_NIC> g_peer_macs{};

void SetMac(zlqtc_eth_mac_t& mac, const tOCT_UINT8* bytes) {
  std::memcpy(mac.mac, bytes, ZLQTC_MAX_ETH_SZ);
  zlqtc_mac_addr_to_str(mac.mac_str, bytes);
}

bool IsNullMac(const zlqtc_eth_mac_t& mac) {
  return std::strncmp(mac.mac_str, kNullMacText, ZLQTC_MAC_STR_SZ) == 0;
}

void ClearMap() {
  std::memset(zlqtc_nv_map, 0, sizeof zlqtc_nv_map);
  zlqtc_nv_map_sz = 0;
  g_peer_macs = {};
}

void LogCloseFailure(tOCT_UINT32 rc) {
  ZLQTC_ERROR("Error: OctVocSamplesClosePktApiSession Failed ulResult=0x%X idx=0 (%s)\n", rc,
              octvc1_rc2string(rc));
}

// kPassed means that this port gave no module but the search goes on; kOutOfMemory ends it and
// costs the whole map.
enum class Probe { kRecorded, kPassed, kOutOfMemory };

// Opens a link to one module port, reads its registers and records it.
Probe ProbePort(zlqtc_nic_vocallo_map_t& entry, const tOCTVC1_PKT_API_DEV_PORT_INFO& port,
                tOCT_UINT32 port_index, const MacBytes& peer) {
  zlqtc_vocallo_map_t& mod = entry.voc_map[entry.voc_mods_sz];
  mod = zlqtc_vocallo_map_t{};
  mod.init = 1;
  SetMac(mod.v_mac, port.Type.Eth.abyMacAddr);
  if (IsNullMac(mod.v_mac)) return Probe::kPassed;
  ZLQTC_DEBUG("ZLQTC: Found Vocallo Module: Mac=%u: %s\n", port.Type.Eth.ulPortId, mod.v_mac.mac_str);
  ZLQTC_DEBUG("OctVocSamplesOpenPktApiSession with local=%s, remote=%s\n", entry.nic_mac.mac_str,
              mod.v_mac.mac_str);

  ZlqListedCtx ctx;
  const int allocated = ctx.Allocate();
  if (allocated != 0) {
    ZLQTC_ERROR("Error: zlq_alloc_and_queue_app_ctx failed err=%i\n", allocated);
    return Probe::kOutOfMemory;
  }
  // The link is opened between the two MACs kept in the context, so both have to be in place
  // before zlq_open_module_link.
  std::memcpy(ctx->abyProcessorCtrlMacAddr, entry.nic_mac.mac, ZLQTC_MAX_ETH_SZ);
  std::memcpy(ctx->abyVocalloCtrlMacAddr, mod.v_mac.mac, ZLQTC_MAX_ETH_SZ);
  std::memcpy(ctx->MacAddrStr, mod.v_mac.mac_str, ZLQTC_MAC_STR_SZ);
  const tOCT_UINT32 opened = zlq_open_module_link(ctx.get());
  if (opened != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: OctVocSamplesOpenPktApiSession() failed lMAC=%s rMAC=%s, rc = 0x%08x (%s)\n",
                entry.nic_mac.mac_str, mod.v_mac.mac_str, opened, octvc1_rc2string(opened));
    return Probe::kPassed;
  }
  mod.v_eth_port = port_index;
  ZLQTC_INFO("ZLQTC: Nic=%s Voc=%s EthPort=%i \n", entry.nic_mac.mac_str, mod.v_mac.mac_str,
             static_cast<int>(port_index));
  const int read = zlqtc_get_stats_registers(ctx.get(), 0);
  if (read != 0) {
    ZLQTC_ERROR("ZLQTC: Nic=%s Voc=%s: Error: Failed to get vocallo information %i\n", entry.nic_mac.mac_str,
                mod.v_mac.mac_str, read);
    zlq_close_link_record(&ctx->PktApiInfo);
    return Probe::kPassed;
  }
  // A zero timestamp does not keep the module out of the map; it is recorded with error set to 1.
  if (ctx->ModuleStatsRegRsp.ulTdmTimestampReg == 0) {
    mod.tdm_timestamp_reg = 1;
    mod.error = 1;
  }
  // The link is closed before the module is counted: if that fails, the slot stays uncounted and
  // the device's next port gets a try.
  const tOCT_UINT32 closed = zlq_close_link_record(&ctx->PktApiInfo);
  if (closed != cOCTVC1_RC_OK) {
    LogCloseFailure(closed);
    return Probe::kPassed;
  }
  g_peer_macs[zlqtc_nv_map_sz][entry.voc_mods_sz] = peer;
  ++entry.voc_mods_sz;
  return Probe::kRecorded;
}

// The other Ethernet port's MAC of a device, zero when it has none.
MacBytes PeerMac(const tOCTVC1_PKT_API_DEV_INFO& dev, tOCT_UINT32 port) {
  MacBytes peer{};
  for (tOCT_UINT32 p = 0; p < dev.ulPortCnt && p < cOCTVC1_PKT_API_DEV_PORT_MAX; ++p) {
    // Reachability does not matter here, and with more than two Ethernet ports the last other one
    // wins.
    if (p != port && dev.aPortInfo[p].ulPortType == cOCTVC1_PKT_API_DEV_PORT_TYPE_ETH) {
      std::memcpy(peer.data(), dev.aPortInfo[p].Type.Eth.abyMacAddr, peer.size());
    }
  }
  return peer;
}

// Probes the reachable ports of every device; a device is recorded through
// the first of its ports that answers the probe, not once per port.
Probe ProbeDevices(zlqtc_nic_vocallo_map_t& entry, const tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS& found) {
  for (tOCT_UINT32 d = 0; d < found.ulDeviceCnt && d < cOCTVC1_PKT_API_DEV_MAX; ++d) {
    const tOCTVC1_PKT_API_DEV_INFO& dev = found.aDeviceInfo[d];
    for (tOCT_UINT32 p = 0; p < dev.ulPortCnt && p < cOCTVC1_PKT_API_DEV_PORT_MAX; ++p) {
      const tOCTVC1_PKT_API_DEV_PORT_INFO& port = dev.aPortInfo[p];
      if (port.ulPortType != cOCTVC1_PKT_API_DEV_PORT_TYPE_ETH || !port.fReachable) continue;
      // With voc_map full, leaving here keeps ProbePort from writing past its end; the modules
      // recorded so far stay.
      if (entry.voc_mods_sz >= ZLQTC_MAX_MAC_RANGE) return Probe::kPassed;
      // With ports 0 and 1 both reachable, a failed probe of 0 leads on to 1; if that answers,
      // v_eth_port is 1 and the peer is port 0's MAC.
      const Probe probe = ProbePort(entry, port, p, PeerMac(dev, p));
      if (probe == Probe::kOutOfMemory) return probe;
      if (probe == Probe::kRecorded) break;
    }
  }
  // Also returned when no port answered; the caller tells only kOutOfMemory apart.
  return Probe::kRecorded;
}

enum class Adapter { kCounted, kPassed, kFailed };

Adapter DiscoverBehind(tOCT_UINT32 adapter, const tOCT_UINT8* mac) {
  zlqtc_nic_vocallo_map_t& entry = zlqtc_nv_map[zlqtc_nv_map_sz];
  entry = zlqtc_nic_vocallo_map_t{};
  entry.init = 1;
  SetMac(entry.nic_mac, mac);
  if (IsNullMac(entry.nic_mac)) return Adapter::kPassed;
  ZLQTC_INFO("ZLQTC: Found Host/Local MAC [%u]: %s\n", adapter, entry.nic_mac.mac_str);

  tOCTVOCSAMPLES_PKT_API_INFO inst{};
  const tOCT_UINT32 created = InitializePktApiInst(&inst, entry.nic_mac.mac);
  if (created != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("%s(): ZLQTC: Failed to InitializePktApiInst ulResult=0x%08X mac=%s (%s)\n",
                "zlqtc_get_nic_vocallo_map", created, entry.nic_mac.mac_str, octvc1_rc2string(created));
    return Adapter::kPassed;
  }
  tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS found{};
  found.ulTimeoutMs = kDiscoverWindowMs;
  found.pTransportDiscoverContext = nullptr;
  OctVc1PktApiInstDiscoverDev(inst.pPktApiInst, &found);  // only the devices recorded count

  if (found.ulDeviceCnt == 0) {
    const tOCT_UINT32 closed = zlq_close_link_record(&inst);
    if (closed != cOCTVC1_RC_OK) {
      LogCloseFailure(closed);
    } else {
      ZLQTC_INFO(" [%u]: No vocallo found at Host/Local MAC=%s\n", adapter, entry.nic_mac.mac_str);
    }
    return Adapter::kPassed;
  }
  const Probe probed = ProbeDevices(entry, found);
  // Closed before probed is looked at, so that the instance is closed after running out of memory
  // too.
  const tOCT_UINT32 closed = zlq_close_link_record(&inst);
  if (closed != cOCTVC1_RC_OK) {
    LogCloseFailure(closed);
    return Adapter::kFailed;
  }
  // An adapter whose devices all failed the probe is still counted, with voc_mods_sz at 0.
  return probed == Probe::kOutOfMemory ? Adapter::kFailed : Adapter::kCounted;
}

}  // namespace

// The bounds are the table's capacity, not the counters, so an unused slot within it gives six
// zero bytes. The pointer leads into the table itself, whose bytes the next discovery rewrites.
const std::uint8_t* zlq_nv_map_peer_mac(std::size_t adapter, std::size_t module) {
  if (adapter >= g_peer_macs.size() || module >= g_peer_macs[adapter].size()) return nullptr;
  return g_peer_macs[adapter][module].data();
}

extern "C" int zlqtc_get_nic_vocallo_map(const zlqtc_init_cfg_t* cfg,
                                         zlqtc_nic_vocallo_map_t** nic_vocallo_map,
                                         uint32_t* nic_voc_map_idx) {
  if (cfg != nullptr) g_init.log = cfg->log;
  ClearMap();
  for (tOCT_UINT32 adapter = 0;; ++adapter) {
    tOCTVC1_PKT_API_SYSTEM_GET_MAC_ADDR_PARMS query{};
    query.pTransportContext = nullptr;
    query.ulAdaptorIndex = adapter;
    if (zlq_local_mac_query.load()(&query) != cOCTVC1_RC_OK) break;
    // Tested after the query, so the warning appears only when there is an adapter more than the
    // map holds.
    if (zlqtc_nv_map_sz >= ZLQTC_MAX_HOST_VOCALLO_NIC) {
      ZLQTC_WARN("ZLQTC: Ignoring Host/Local MAC [%u]: map full (%u adapters)\n", adapter, zlqtc_nv_map_sz);
      break;
    }
    const Adapter outcome = DiscoverBehind(adapter, query.abyLocalMac);
    // One failure also drops the adapters already counted: with two in the map and the third
    // failing, the caller gets an empty map and -1.
    if (outcome == Adapter::kFailed) {
      ClearMap();
      break;
    }
    if (outcome == Adapter::kCounted) ++zlqtc_nv_map_sz;
  }
  // Both outputs are set on failure too, and the map handed out is the global one, not a copy.
  if (nic_vocallo_map != nullptr) *nic_vocallo_map = zlqtc_nv_map;
  if (nic_voc_map_idx != nullptr) *nic_voc_map_idx = zlqtc_nv_map_sz;
  return zlqtc_nv_map_sz > 0 ? 0 : -1;
}
