// Start and stop of the library's use of the kit: the callback table, the
// kit's services and the hooks the kit calls at start.
#include <atomic>
#include <utility>

#include "iface/startup.h"

namespace {

constexpr unsigned kFailPauseSec = 5;

// Set while the kit's services run: the table is only replaced when no
// stack thread can be reading it.
std::atomic<bool> servicesUp{false};

// The first callback the library calls without a test that the table
// leaves unset, by its name in the table; null when all are set.
const char* firstUnset(const zlq_mg_event_interface_t& t) {
  const std::pair<bool, const char*> slots[] = {
      {t.sm.zlq_tucl_alarm != nullptr, "sm.zlq_tucl_alarm"},
      {t.sm.zlq_mg_alarm != nullptr, "sm.zlq_mg_alarm"},
      {t.mg.zlq_mgco_txn_ind != nullptr, "mg.zlq_mgco_txn_ind"},
      {t.mg.zlq_mgco_cmd_ind != nullptr, "mg.zlq_mgco_cmd_ind"},
      {t.mg.zlq_mgco_txn_sta_ind != nullptr, "mg.zlq_mgco_txn_sta_ind"},
      {t.mg.zlq_mgco_sta_ind != nullptr, "mg.zlq_mgco_sta_ind"},
      {t.mg.zlq_mgco_cntrl_cfm != nullptr, "mg.zlq_mgco_cntrl_cfm"},
      {t.mg.zlq_mgco_audit_cfm != nullptr, "mg.zlq_mgco_audit_cfm"},
  };
  for (const auto& [set, name] : slots) {
    if (!set) return name;
  }
  return nullptr;
}

}  // namespace

extern "C" {

int32_t zlq_mg_init_gen(zlq_mg_event_interface_t* u_zlq_event_inf) {
  if (u_zlq_event_inf == nullptr) return -1;
  if (const char* unset = firstUnset(*u_zlq_event_inf)) {
    if (u_zlq_event_inf->sm.zlq_log != nullptr)
      u_zlq_event_inf->sm.zlq_log(
          ZLQ_LOGLEVEL_ERROR,
          const_cast<char*>("zlq_mg_init_gen: callback table incomplete: %s is not set\n"), unset);
    return -1;
  }
  if (servicesUp.exchange(true)) return RFAILED;
  g_zlq_event_inf = *u_zlq_event_inf;
  S16 ret = SInit();
  if (ret != ROK) servicesUp = false;
  return ret;
}

bool zlq_services_running(void) { return servicesUp.load(); }

int32_t zlq_mg_free_gen(void) {
  if (SDeInit() != ROK) {
    if (!servicesUp) zlq_order_fault(__func__, ZLQ_SERVICES_DOWN_TEXT);
    ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Failed to shutdown LibZlq_SS7\n");
    sleep(kFailPauseSec);
    VRAK_EXIT;
  }
  servicesUp = false;
  ZLQ_LOG(ZLQ_LOGLEVEL_INFO, "Successfully shut-down LibZlq_SS7\n");
  return 0;
}

S16 tst(void) {
  VRAK_INIT_LOCK(zlq_transId.lock);
  VRAK_GET_LOCK(zlq_transId.lock);
  zlq_transId.transId = 1;
  VRAK_PUT_LOCK(zlq_transId.lock);
  g_zlq_taskId = zlq_taskIds_t{};
  g_lastLogPrint = 0;
  g_currentTime = 0;
  return ROK;
}

S16 rdConQ(Data) { return ROK; }

}  // extern "C"
