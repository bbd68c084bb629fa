// Per-module accessors: walking the detected modules and reading their
// identity. Only the two that send commands take the module lock, so they
// may run beside session creation on other threads.
#include <algorithm>
#include <cstring>

#include "cmds/module_maint.h"
#include "context/app_ctx.h"
#include "util/bounded_text.h"
#include "zlqtc/zlqtc_modules.h"

namespace {

constexpr std::size_t kCapacityEntry = 7;  // the feature-table entry that carries the channel licence

}  // namespace

extern "C" {

int zlqtc_detected_vocallo_modules(void) { return app_ctx_available.load(); }

int zlqtc_module_get_instance(uint16_t instance_idx, uint16_t* app_idx) {
  if (app_idx == nullptr) return -1;
  const std::uint16_t id = zlq_module_id_at(instance_idx);
  if (id == 0) return -1;
  *app_idx = id;
  return 0;
}

int zlqtc_module_get_sw_version(uint16_t module_idx, char* sw_version, uint32_t sw_version_sz) {
  tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  if (ctx == nullptr) return -1;
  // The text is copied under the lock: another reader may be rewriting it.
  zlq::MutexLock guard(ctx->lock);
  const int rc = zlqtc_get_sw_version(ctx, 0);
  if (sw_version != nullptr && sw_version_sz != 0) {
    // Always terminated: a caller prints it with "%s".
    const std::string_view text = zlqtc::FieldText(ctx->ModuleSwVersionRsp.szFirmwareVersion);
    const std::size_t n = std::min<std::size_t>(text.size(), sw_version_sz - 1);
    std::memcpy(sw_version, text.data(), n);
    std::memset(sw_version + n, 0, sw_version_sz - n);
  }
  return rc;
}

int zlqtc_module_get_capacity(uint16_t module_idx, int* capacity) {
  if (capacity == nullptr) return -1;
  tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  if (ctx == nullptr) return -1;
  std::uint32_t licence;
  {
    zlq::MutexLock guard(ctx->lock);
    zlqtc_get_license(ctx, 0);  // a failed walk leaves the table last read
    licence = ctx->ModuleLicensingRsp[kCapacityEntry].ulLicenseValue;
  }
  *capacity = static_cast<int>(std::min<std::uint32_t>(licence >> 1, kZlqMaxSessions));
  return 0;
}

void zlqtc_module_get_eth_port(uint16_t module_idx, int* eth_port) {
  const tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  if (ctx == nullptr || eth_port == nullptr) return;
  *eth_port = static_cast<int>(ctx->vocallo_eth_port);
}

const char* zlqtc_module_mac(uint16_t module_idx) {
  const tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  return ctx != nullptr ? ctx->MacAddrStr : "N/A";
}

}  // extern "C"
