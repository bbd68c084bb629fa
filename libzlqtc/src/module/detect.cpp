// Detection: the library's one start. The configuration block is copied and
// checked, the modules are discovered, and every module the block admits
// gets a context with an open command link.
#include <cstring>

#include "module/discover.h"
#include "module/init_cfg.h"
#include "module/lib_version.h"
#include "context/listed_ctx.h"
#include "context/module_link.h"
#include "context/module_objects.h"
#include "octvc1/octvc1_rc.h"
#include "util/bounded_text.h"
#include "zlqtc/zlqtc_modules.h"

namespace {

// Starts the library: it stores the configuration, checks it and the host interfaces, then walks a
// map of host adapters and the modules seen behind each. An adapter or module outside the
// configured lists is skipped; DetectModule gives each module it admits a context and an open
// command link. Contexts gather in the list at app_ctx_head, which is also searched to keep one
// module from being taken twice. g_init_cnt guards the start, and deactivation has to lower it
// before another detection.
bool SameMac(const std::uint8_t* a, const std::uint8_t* b) {
  return std::memcmp(a, b, ZLQTC_MAX_ETH_SZ) == 0;
}

// True when a context already reaches this module, through either port.
bool AlreadyDetected(const zlqtc_vocallo_map_t& mod, const std::uint8_t* peer_mac) {
  static constexpr std::uint8_t kNoMac[ZLQTC_MAX_ETH_SZ] = {};
  for (const tOCTVOCSAMPLES_APP_CTX* it = app_ctx_head; it != nullptr; it = it->next) {
    if (SameMac(it->abyVocalloCtrlMacAddr, mod.v_mac.mac)) return true;
    // A module seen through its other port shows a different MAC, so the peer address is compared
    // too; an all-zero peer counts as none and must not match.
    if (peer_mac != nullptr && !SameMac(peer_mac, kNoMac) && SameMac(it->abyVocalloCtrlMacAddr, peer_mac))
      return true;
  }
  return false;
}

// kPassed skips one module and the walk goes on; kOutOfMemory ends the whole detection.
enum class Admit { kDetected, kPassed, kOutOfMemory };

Admit DetectModule(const zlqtc_nic_vocallo_map_t& adapter, std::uint32_t p,
                   zlqtc_host_nic_vocallo_cfg_t* host, std::uint32_t x) {
  const zlqtc_vocallo_map_t& mod = adapter.voc_map[x];
  if (zlqtc_check_vocallo_mac_list(host, mod.v_mac.mac_str) != 0) {
    ZLQTC_DEBUG("ZLQTC: Ignoring Vocallo Module: Mac=%u: %s : Not in cfg list\n", x, mod.v_mac.mac_str);
    return Admit::kPassed;
  }
  if (AlreadyDetected(mod, zlq_nv_map_peer_mac(p, x))) {
    ZLQTC_INFO("ZLQTC: Ignoring Vocallo Module: Mac=%u: %s : Already detected\n", x, mod.v_mac.mac_str);
    return Admit::kPassed;
  }
  if (zlq_check_module_room(*host, x, mod.v_mac.mac_str) != 0) return Admit::kPassed;

  ZlqListedCtx ctx;
  const int allocated = ctx.Allocate();
  if (allocated != 0) {
    ZLQTC_ERROR("Error: zlq_alloc_and_queue_app_ctx failed err=%i\n", allocated);
    return Admit::kOutOfMemory;
  }
  zlqtc::CopyText(ctx->MacAddrStr, zlqtc::FieldText(mod.v_mac.mac_str));
  std::memcpy(ctx->abyProcessorCtrlMacAddr, adapter.nic_mac.mac, ZLQTC_MAX_ETH_SZ);
  std::memcpy(ctx->abyVocalloCtrlMacAddr, mod.v_mac.mac, ZLQTC_MAX_ETH_SZ);
  const tOCT_UINT32 opened = zlq_open_module_link(ctx.get());
  if (opened != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: OctVocSamplesOpenPktApiSession() failed lMAC=%s rMAC=%s, rc = 0x%08x\n",
                adapter.nic_mac.mac_str, mod.v_mac.mac_str, opened);
    return Admit::kPassed;
  }
  // The id is taken only after the link has opened, so a module whose link fails uses none up.
  zlq_init_app_ctx(ctx.get(), &g_init, host, zlq_take_module_id(), x);
  zlq_forget_module_objects(ctx.get());
  ctx->vocallo_eth_port = mod.v_eth_port;
  // Reached only with an open link and a filled-in context; the failed open above returns without
  // it.
  ctx.Keep();
  return Admit::kDetected;
}

}  // namespace

extern "C" int zlqtc_detect_init_modules(const zlqtc_init_cfg_t* cfg, int* detected) {
  // Cleared before any check, so a failed call leaves 0 here even when some modules already got a
  // context.
  if (detected != nullptr) *detected = 0;
  if (g_init_cnt != 0) {
    ZLQTC_CRIT("%s: Error detect_init already executed (init=%i)!\n", "zlqtc_detect_init_modules",
               g_init_cnt);
    ZLQTC_CRIT("%s: Run disable before retrying detect_init!\n", "zlqtc_detect_init_modules");
    return -1;
  }
  if (cfg == nullptr || detected == nullptr) return -1;
  ++g_init_cnt;  // from here a second call is refused until deactivation

  g_init = *cfg;
  __atomic_store_n(&zlqtc_log_func, g_init.log, __ATOMIC_RELEASE);
  ZLQTC_INFO("Zelqora Transcoding Library ver=%s rev=%s firmware=%s\n", kZlqLibVersion, kZlqLibRevision,
             kZlqRequiredFirmware);
  const int verified = zlqtc_verify_init_cfg(&g_init);
  // This and every later failure leave g_init_cnt raised, so the caller must deactivate before
  // trying again, even if no module was detected.
  if (verified != 0) return verified;
  if (zlq_check_host_interfaces(g_init) != 0) return -1;

  zlqtc_nic_vocallo_map_t* map = nullptr;
  uint32_t adapters = 0;
  if (zlqtc_get_nic_vocallo_map(&g_init, &map, &adapters) != 0) return -1;

  int found = 0;
  std::uint32_t matched = 0;
  for (std::uint32_t p = 0; p < adapters; ++p) {
    const zlqtc_nic_vocallo_map_t& adapter = map[p];
    zlqtc_host_nic_vocallo_cfg_t* host = nullptr;
    if (zlqtc_check_host_mac_list(&g_init, &host, adapter.nic_mac.mac_str) != 0) {
      ZLQTC_DEBUG("ZLQTC: Ignoring Host/Local MAC [%u]: %s: Not in cfg list.\n", p, adapter.nic_mac.mac_str);
      continue;
    }
    // Counts the adapters that matched, not the list entries: with host_nic_vocallo_sz at 1, a
    // second matching adapter raises matched to 2 and is skipped.
    if (++matched > g_init.host_nic_vocallo_sz) {
      ZLQTC_ERROR("ZLQTC: Ignoring Host/Local MAC [%u]: %s:  Duplicate MAC.\n", p, adapter.nic_mac.mac_str);
      continue;
    }
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(adapter.voc_mods_sz) && x < ZLQTC_MAX_MAC_RANGE;
         ++x) {
      const Admit admit = DetectModule(adapter, p, host, x);
      if (admit == Admit::kOutOfMemory) return -1;
      if (admit == Admit::kDetected) ++found;
    }
  }
  if (found == 0) {
    ZLQTC_ERROR("Error: No Vocallos Found\n");
    return -1;
  }
  ZLQTC_DEBUG("APPCTX HEAD %p\n", static_cast<void*>(app_ctx_head));
  *detected = found;
  return 0;
}
