// The event poll: CPU-usage reports set and clear a module's busy flag; a
// module that a command found fatal is reported once.
#include "module/module_poll.h"

#include <array>
#include <atomic>
#include <cstring>

#include "cmds/module_maint.h"
#include "context/app_ctx.h"
#include "context/module_event.h"
#include "octvc1/octvc1_msg.hpp"
#include "octvc1/octvc1_rc.h"
#include "zlqtc/zlqtc_poll.h"

namespace {

// Each zlqtc_poll call goes through the module list and looks once, without waiting, for an event
// from every module that is ready and not fatal. A CPU-usage report is checked for length,
// converted to host order and compared with the module's high threshold, which sets or clears
// cpu_limit. zlqtc_module_set_cpu_threshold supplies that threshold and switches the reports on.
constexpr std::uint32_t kEventBufferSize = 1500;
constexpr int kMaxHighThreshold = 95;
constexpr std::uint8_t kFatalSeen = 1;
constexpr std::uint8_t kFatalReported = 2;

std::atomic<std::uint64_t> g_short_events{0};

// Raises fatal from "seen" to "reported"; true only for the call that did.
bool TakeFatalReport(tOCTVOCSAMPLES_APP_CTX& ctx) {
  std::uint8_t seen = kFatalSeen;
  // If two polls both read 1, the first to get here turns it into 2; the other finds 2, gets false
  // and logs nothing.
  return ctx.fatal.compare_exchange_strong(seen, kFatalReported);
}

// Only the high threshold decides: with it at 80, a load of 79 clears the flag and 80 sets it.
void ApplyCpuLoad(tOCTVOCSAMPLES_APP_CTX& ctx, std::uint32_t load) {
  const int sessions = static_cast<int>(ctx.current_sessions.load());
  if (load < ctx.max_cpu_threshold.load()) {
    ZLQTC_ERROR("Error: %s Module Clear Busy: cpu load %i sessions %i\n", ctx.MacAddrStr,
                static_cast<int>(load), sessions);
    ctx.cpu_limit = 0;
  } else {
    ZLQTC_ERROR("Error: %s Module Set Busy: cpu load %i sessions %i\n", ctx.MacAddrStr,
                static_cast<int>(load), sessions);
    ctx.cpu_limit = 1;
  }
  ZLQTC_DEBUG("Error: %s CPU Threshold Limit %i\n", ctx.MacAddrStr, static_cast<int>(load));
}

void PollModule(tOCTVOCSAMPLES_APP_CTX& ctx) {
  // A quick look without the lock; the answer can change before the lock is taken, which is why it
  // is asked again below.
  if (ctx.host_ready == 0) return;
  if (ctx.fatal >= kFatalSeen) {
    if (TakeFatalReport(ctx)) ZLQTC_ERROR("%s: Module has crashed (Fatal) \n", ctx.MacAddrStr);
    return;
  }

  std::array<std::uint8_t, kEventBufferSize> payload{};
  std::uint32_t event_id = 0;
  std::uint32_t received = 0;
  int rc;
  {
    // Reset and restore take the same lock, so the link cannot be replaced during the receive. The
    // event is then handled from the local buffer with the lock released.
    const zlq::MutexLock hold(ctx.lock);
    if (ctx.host_ready == 0) return;  // a failed restore left it without a link meanwhile
    rc = zlq_wait_for_event_bytes(&ctx, payload.data(), kEventBufferSize, &event_id, &received, 0);
  }
  if (rc == static_cast<int>(cOCTVC1_PKT_API_RC_TIMEOUT)) return;
  if (rc != 0) {
    ZLQTC_ERROR("%s: Got error %i\n", ctx.MacAddrStr, rc);
    return;
  }
  if (event_id != cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID) {
    ZLQTC_ERROR("%s: Got unknown event %i\n", ctx.MacAddrStr, static_cast<int>(event_id));
    return;
  }

  tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT report{};
  if (received < sizeof report) {
    // Reading the load past what arrived would take a stale or zero value
    // for the module's load.
    g_short_events.fetch_add(1);
    ZLQTC_ERROR("%s: Got short cpu usage report, %u of %u bytes\n", ctx.MacAddrStr, received,
                static_cast<unsigned>(sizeof report));
    return;
  }
  std::memcpy(&report, payload.data(), sizeof report);
  // The event arrives in network order, so the load may be read only after this conversion.
  OctVc1EvtNetToHost(&report, sizeof report);
  ApplyCpuLoad(ctx, report.ulProcessCpuUsagePercent);
}

}  // namespace

std::uint64_t zlq_poll_short_event_count() { return g_short_events.load(); }

extern "C" int zlqtc_poll(void) {
  const int count = app_ctx_available.load();
  for (int position = 1; position <= count; ++position) {
    const std::uint16_t id = zlq_module_id_at(static_cast<std::uint16_t>(position));
    // The position is looked up afresh on each round, so a list that changed since the count was
    // read can leave no context here.
    tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(id);
    if (ctx != nullptr) PollModule(*ctx);
  }
  // Trouble with a single module is only logged and never changes this result.
  return 0;
}

// Accepts 0 <= low < high <= 95: 95 with 94 passes, 50 with 50 is refused. Both values therefore
// fit the 8-bit fields.
extern "C" int zlqtc_module_set_cpu_threshold(uint16_t module_idx, int high, int low) {
  if (high > kMaxHighThreshold || low >= high || low < 0) {
    ZLQTC_ERROR("Error: invalid cpu thresholds high=%i (max=95) low=%i \n", high, low);
    return -1;
  }
  tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  if (ctx == nullptr) return -1;
  ctx->max_cpu_threshold = static_cast<std::uint8_t>(high);
  ctx->min_cpu_threshold = static_cast<std::uint8_t>(low);
  if (zlqtc_set_cpu_threshold(ctx, static_cast<unsigned>(high), static_cast<unsigned>(low)) != 0) return -1;
  // Reports are enabled last, once the module has accepted the thresholds.
  return zlqtc_enable_events(ctx, cOCTVC1_MAIN_EVT_MASK_PROCESS_CPU_USAGE_REPORT);
}
