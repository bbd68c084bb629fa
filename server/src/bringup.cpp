// Module bring-up. Modules are walked through the library's accessors, so
// any number of them is handled.
#include "bringup.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "log.h"
#include "no_module_report.h"
#include "packet_privilege.h"
#include "settings.h"
#include "zlqtc/zlqtc_file.h"
#include "zlqtc/zlqtc_modules.h"
#include "zlqtc/zlqtc_poll.h"

namespace zlqsrv {

namespace {

// Brings the transcoding modules from detection to service and then keeps polling them.
// BringUpModules fixes the order: detect, reset, wait, activate, check, start the poll thread. The
// passes over the modules share ForEachModule and log what goes wrong with one module without
// ending the bring-up, while a failed detection, activation or thread start ends it with a nonzero
// result. g_init carries the configuration into both detection and activation.
constexpr std::chrono::seconds kRestartWait{20};
constexpr useconds_t kPollPeriodUs = 50000;

// Calls visit(id) for module numbers 1..detected; one the library does not
// know is skipped.
template <class Visit>
void ForEachModule(int detected, Visit visit) {
  for (int i = 1; i <= detected; ++i) {
    std::uint16_t id = 0;
    // The loop number is only a position; the other library calls take the id that this call
    // returns for it.
    if (zlqtc_module_get_instance(static_cast<std::uint16_t>(i), &id) != 0) continue;
    visit(id);
  }
}

void ResetModules(int detected) {
  ForEachModule(detected, [](std::uint16_t id) {
    if (zlqtc_module_reset(id) != 0) {
      ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "%s: Error: Zelqora Transcoding Module failed to reset\n",
                 zlqtc_module_mac(id));
    } else {
      ZLQSRV_LOG(ZLQTC_LOGLEVEL_INFO, "%s: Reset Complete\n", zlqtc_module_mac(id));
    }
  });
}

void ReadDumps(int detected) {
  ForEachModule(detected, [](std::uint16_t id) {
    char path[64];
    std::snprintf(path, sizeof path, "/tmp/zlqtc-%s-ssi.bin", zlqtc_module_mac(id));
    if (zlqtc_module_read_sid(id, path) == 0) {
      ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "%s: Zelqora Trancode retreived dump file: %s\n", zlqtc_module_mac(id),
                 path);
    }
  });
}

void CheckModules(int detected) {
  ForEachModule(detected, [](std::uint16_t id) {
    if (zlqtc_is_module_active(id) != 0) {
      ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "%s: Error: Zelqora Transcoding Module is Faulty!\n",
                 zlqtc_module_mac(id));
      // Leaves the lambda, not the loop: this module gets no thresholds and the walk goes on with
      // the next.
      return;
    }
    const int high = static_cast<int>(zlqtc_cpu_high);
    const int low = static_cast<int>(zlqtc_cpu_low);
    if (zlqtc_module_set_cpu_threshold(id, high, low) == 0) {
      ZLQSRV_LOG(ZLQTC_LOGLEVEL_INFO, "%s: Setting cpu threshold Hi=%d/Lo=%d\n", zlqtc_module_mac(id), high,
                 low);
    }
  });
}

}  // namespace

int BringUpModules(std::chrono::milliseconds restart_wait) {
  int detected = 0;
  int activated = 0;
  int result = zlqtc_detect_init_modules(&g_init, &detected);
  if (result != 0) {
    ReportNoModule();
    return result;
  }
  ResetModules(detected);
  // The reset modules need this time to restart before they are activated. The server's 20 seconds
  // arrive here as 20000 ms.
  std::this_thread::sleep_for(restart_wait);
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "Detected %i(%i) Zelqora Transcoding Modules\n", detected,
             zlqtc_detected_vocallo_modules());
  result = zlqtc_activate_modules(&g_init, &activated);
  if (result != 0) {
    std::fprintf(stderr, "Failed to activate transcoding modules! Please check the logs.\n");
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Failed to activate transcoding modules! Please check the logs.\n");
    return result;
  }
  if (activated != detected) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: Detected %i modules but Activated %i\n", detected, activated);
    // The counts do not tell which module is absent, so every detected one is asked for a dump.
    // With 3 detected and 2 activated, all 3 are asked, and the bring-up still goes on.
    ReadDumps(detected);
  }
  CheckModules(detected);
  pthread_t poller;
  // Started last, so the resets, activation and checks above do not run alongside zlqtc_poll.
  result = launch_thread(&poller, nullptr, monitor_vmod);
  if (result != 0) return result;  // a server that no longer watches its modules must not serve
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "Vocallo Detected=%i Activated=%i\n", detected, activated);
  return 0;
}

int vocallo_init() {
  if (!PacketSocketsAllowed()) return -1;
  return BringUpModules(kRestartWait);
}

void* monitor_vmod(void*) {
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_INFO, "Monitoring Zelqora Transcoding Modules\n");
  for (;;) {
    zlqtc_poll();
    // The pause follows each poll, so the real period is 50 ms plus the time the poll took.
    usleep(kPollPeriodUs);
  }
  return nullptr;
}

}  // namespace zlqsrv
