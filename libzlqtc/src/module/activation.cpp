// Activation and deactivation of the detected modules. Activation checks
// each module and gives it its links and IP host; a module that passes is
// ready for sessions and polling. Deactivation tears every module down and
// frees its context, whatever state it reached, so that a new detection
// starts from nothing.
#include <string_view>

#include "module/lib_version.h"
#include "cmds/host_setup.h"
#include "cmds/module_maint.h"
#include "context/module_link.h"
#include "context/module_objects.h"
#include "util/bounded_text.h"
#include "zlqtc/zlqtc_modules.h"

namespace {

constexpr char kFirmwareUpgradeUrl[] = "https://zelqora.example/transcoding/firmware-upgrade";

bool RunsRequiredFirmware(const tOCTVOCSAMPLES_APP_CTX& ctx) {
  return zlqtc::FieldText(ctx.ModuleSwVersionRsp.szFirmwareVersion).find(kZlqRequiredFirmware) !=
         std::string_view::npos;
}

void LogFirmwareMismatch(const tOCTVOCSAMPLES_APP_CTX& ctx) {
  ZLQTC_ERROR(
      "This version (%s/%s) of the transcoding software is meant to work with firmware %s, but your K-series "
      "hardware has version %s\n",
      kZlqLibVersion, kZlqLibRevision, kZlqRequiredFirmware,
      zlqtc::Terminated(ctx.ModuleSwVersionRsp.szFirmwareVersion).data());
  ZLQTC_ERROR("Please follow instructions at '%s' to upgrade your transcoding hardware firmware\n",
              kFirmwareUpgradeUrl);
}

// Identity, feature table and registers, stopping at the first failure.
bool PassesChecks(tOCTVOCSAMPLES_APP_CTX* ctx) {
  return zlqtc_get_hw_version(ctx, 1) == 0 && zlqtc_get_license(ctx, 1) == 0 &&
         zlqtc_get_stats_registers(ctx, 1) == 0 && zlqtc_vocallo_check(ctx) == 0;
}

enum class Outcome { kReady, kNotReady, kWrongFirmware };

Outcome Activate(tOCTVOCSAMPLES_APP_CTX* ctx) {
  // The clean-up removes the module's objects: a module activated again is
  // ready only if it passes again.
  ctx->host_ready = 0;
  zlq_collect_reset_completions(ctx);  // the bring-up's reset is long complete
  if (zlqtc_cleanup_resources(ctx) != 0) return Outcome::kNotReady;
  zlq_forget_module_objects(ctx);
  const int version_read = zlqtc_get_sw_version(ctx, 1);
  if (!RunsRequiredFirmware(*ctx)) {
    LogFirmwareMismatch(*ctx);
    return Outcome::kWrongFirmware;
  }
  if (version_read != 0 || !PassesChecks(ctx)) return Outcome::kNotReady;
  if (zlqtc_module_create_host(ctx->idx) != 0) return Outcome::kNotReady;
  ctx->host_ready = 1;
  return Outcome::kReady;
}

// Teardown steps report their own failures; none stops the next.
void TearDown(tOCTVOCSAMPLES_APP_CTX* ctx) {
  Destroy_Host_A(ctx);
  zlqtc_close_eth_links(ctx);
  ZLQTC_DEBUG("Cleanup on App idx=%i\n", static_cast<int>(ctx->idx));
  zlqtc_cleanup_resources(ctx);
  zlq_close_module_link(ctx);
}

}  // namespace

extern "C" int zlqtc_activate_modules(const zlqtc_init_cfg_t* /*cfg*/, int* activated) {
  int count = 0;
  if (activated != nullptr) *activated = 0;
  for (tOCTVOCSAMPLES_APP_CTX* ctx = app_ctx_head; ctx != nullptr; ctx = ctx->next) {
    const Outcome outcome = Activate(ctx);
    if (outcome == Outcome::kWrongFirmware) {
      // The modules readied before this one stay ready: say how many.
      if (activated != nullptr) *activated = count;
      return -1;
    }
    if (outcome == Outcome::kReady) ++count;
  }
  if (activated != nullptr) *activated = count;
  return count > 0 ? 0 : -1;
}

extern "C" int zlqtc_deactivate_modules(void) {
  while (app_ctx_head != nullptr) {
    tOCTVOCSAMPLES_APP_CTX* ctx = app_ctx_head;
    TearDown(ctx);
    zlq_free_and_dequeue_app_ctx(ctx);
  }
  if (g_init_cnt > 0) --g_init_cnt;
  return 0;
}
