// Module-wide housekeeping: API resource clean-up, scheduler statistics, the
// CPU-usage monitor and the event mask.
#include "cmds/cmd_execute.h"
#include "cmds/module_maint.h"

extern "C" {

// Sends single housekeeping commands to a module and turns their results into 0 or -1. Each
// function starts from the command's default image, overwrites only the fields it cares about,
// runs it through zlq_execute and logs a failure with its code. They share no state with one
// another and can be called in any order, but the event mask command takes its destination from
// the forwarder fields of the context.
int zlqtc_cleanup_resources(tOCTVOCSAMPLES_APP_CTX* AppCtx) {
  if (AppCtx == nullptr) return -1;
  const auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_CMD>();
  tOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(AppCtx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: cOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_CID failed, rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  return 0;
}

// The answer is received in a local and copied out only on success, so a failed call leaves the
// caller's structure untouched.
int zlqtc_get_sheduler_usage(tOCTVOCSAMPLES_APP_CTX* AppCtx,
                             tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_RSP* sched_rsp) {
  if (AppCtx == nullptr || sched_rsp == nullptr) return -1;
  auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_CMD>();
  cmd.hVspMgrProcess = cOCTVC1_MAIN_PROCESS_VSPMGR;
  tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(AppCtx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_CMD failed rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  *sched_rsp = rsp;
  return 0;
}

// Both percentages go into the command as given and apply to the VSPMGR process, the same one the
// scheduler statistics name. The answer's content is dropped; only the result code counts.
int zlqtc_set_cpu_threshold(tOCTVOCSAMPLES_APP_CTX* AppCtx, unsigned int h_percent, unsigned int l_percent) {
  if (AppCtx == nullptr) return -1;
  auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CMD>();
  cmd.hProcess = cOCTVC1_MAIN_PROCESS_VSPMGR;
  cmd.ulAlarmThresholdHighPercent = h_percent;
  cmd.ulAlarmThresholdLowPercent = l_percent;
  tOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(AppCtx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: tOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CMD failed rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  return 0;
}

int zlqtc_enable_events(tOCTVOCSAMPLES_APP_CTX* AppCtx, unsigned int mask) {
  if (AppCtx == nullptr) return -1;
  auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CMD>();
  // The mask is added to the bits of the default image, so this call can switch events on but
  // cannot clear a bit the image sets. If the image held 0x1, a mask of 0x4 would send 0x5.
  cmd.ulEventMask |= mask;
  // The forwarder handle and FIFO id are read at this moment, so they must be in the context
  // before events are enabled.
  cmd.hEventDestObj = AppCtx->hForwarder;
  cmd.ulEventDestObjFifoId = AppCtx->ulForwarderFifoId;
  tOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(AppCtx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: tOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CMD failed rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  return 0;
}

}  // extern "C"
