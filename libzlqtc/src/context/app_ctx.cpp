// The module list: allocation, removal, set-up and lookups of module contexts.
#include <memory>
#include <new>

#include "context/app_ctx.h"
#include "util/bounded_text.h"

extern "C" {
tOCTVOCSAMPLES_APP_CTX* app_ctx_head = nullptr;
}
zlqtc_init_cfg_t g_init{};
std::atomic<int> app_ctx_available{0};
zlq::Mutex g_zlqtc_lock;
tOCTVOCSAMPLES_APP_CTX* g_cur_app = nullptr;
int g_appctx_idx = 1;
int g_init_cnt = 0;

namespace {

constexpr const char kModuleCname[] = "module@transcoder.zlqtc";
constexpr const char kHostCname[] = "host@transcoder.zlqtc";

}  // namespace

std::uint16_t zlq_take_module_id() {
  // Ids are 16 bits wide and 0 names no module (a session identity needs a
  // non-zero module part): past 65535 the count starts again at 1.
  if (g_appctx_idx < 1 || g_appctx_idx > 0xFFFF) g_appctx_idx = 1;
  return static_cast<std::uint16_t>(g_appctx_idx++);
}

int zlq_alloc_and_queue_app_ctx(tOCTVOCSAMPLES_APP_CTX** ctx) {
  if (ctx == nullptr) return -1;
  *ctx = nullptr;
  std::unique_ptr<tOCTVOCSAMPLES_APP_CTX> fresh;
  try {
    fresh = std::make_unique<tOCTVOCSAMPLES_APP_CTX>();  // value-initialised: all zero
  } catch (const std::bad_alloc&) {
    return -1;
  }
  fresh->next = app_ctx_head;
  app_ctx_head = fresh.release();
  ++app_ctx_available;
  *ctx = app_ctx_head;
  return 0;
}

int zlq_free_and_dequeue_app_ctx(tOCTVOCSAMPLES_APP_CTX* ctx) {
  if (ctx == nullptr) return -1;
  std::unique_ptr<tOCTVOCSAMPLES_APP_CTX> owned(ctx);  // released whether or not it is listed
  {
    // Module choice must never follow the cursor into a removed context.
    zlq::MutexLock guard(g_zlqtc_lock);
    if (g_cur_app == ctx) g_cur_app = nullptr;
  }
  for (tOCTVOCSAMPLES_APP_CTX** link = &app_ctx_head; *link != nullptr; link = &(*link)->next) {
    if (*link == ctx) {
      *link = ctx->next;
      --app_ctx_available;
      return 0;
    }
  }
  return -1;
}

// Sets up what a constructor would: detection, which overlaps nothing, does it
// before any other thread may use the context, so not under its lock.
int zlq_init_app_ctx(tOCTVOCSAMPLES_APP_CTX* ctx, zlqtc_init_cfg_t* cfg,
                     zlqtc_host_nic_vocallo_cfg_t* host_cfg, std::uint16_t app_idx,
                     std::uint32_t group_idx) NO_THREAD_SAFETY_ANALYSIS {
  if (ctx == nullptr || cfg == nullptr || host_cfg == nullptr) return -1;
  zlq_set_handle_none(ctx->hVocalloHost);
  ctx->current_udp_port = 0;
  ctx->idx = app_idx;
  ctx->group_idx = group_idx;
  ctx->base_udp_port = host_cfg->vocallo_base_udp_port + group_idx * kZlqUdpPortsPerModule;
  ctx->vocallo_ip_netmask = host_cfg->vocallo_ip_netmask;
  ctx->vocallo_ip = host_cfg->vocallo_ip + group_idx;
  ctx->host_ready = 0;
  ctx->host_cfg = host_cfg;
  ctx->g_cfg = cfg;
  zlqtc::CopyText(ctx->szRtpMemberRtcpCnameA, kModuleCname);
  zlqtc::CopyText(ctx->szHostRtcpCnameA, kHostCname);
  return 0;
}

int zlqtc_module_exist(const tOCTVOCSAMPLES_APP_CTX* ctx) {
  if (ctx == nullptr) return -1;
  for (const tOCTVOCSAMPLES_APP_CTX* it = app_ctx_head; it != nullptr; it = it->next) {
    if (it == ctx) return 0;
  }
  return -1;
}

int zlqtc_get_app_session_from_id(std::uint32_t module_id, tOCTVOCSAMPLES_APP_CTX** ctx) {
  if (ctx == nullptr) return -1;
  *ctx = nullptr;
  for (tOCTVOCSAMPLES_APP_CTX* it = app_ctx_head; it != nullptr; it = it->next) {
    if (it->idx == module_id) {  // an id above 0xFFFF never equals a 16-bit idx
      *ctx = it;
      return 0;
    }
  }
  return -1;
}

tOCTVOCSAMPLES_APP_CTX* zlq_get_next_app_dev(const tOCTVOCSAMPLES_APP_CTX* ctx) {
  if (ctx == nullptr || ctx->next == nullptr) return app_ctx_head;
  return ctx->next;
}

tOCTVOCSAMPLES_APP_CTX* zlq_module_by_id(std::uint16_t module_idx) {
  tOCTVOCSAMPLES_APP_CTX* ctx = nullptr;
  if (zlqtc_get_app_session_from_id(module_idx, &ctx) != 0 || zlqtc_module_exist(ctx) != 0) return nullptr;
  return ctx;
}

std::uint16_t zlq_module_id_at(std::uint16_t position) {
  if (position == 0) return 0;
  std::uint16_t at = 1;
  for (const tOCTVOCSAMPLES_APP_CTX* it = app_ctx_head; it != nullptr; it = it->next, ++at) {
    if (at == position) return it->idx;
  }
  return 0;
}
