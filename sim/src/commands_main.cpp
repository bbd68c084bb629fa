// MAIN group: resource clean-up, reset, versions, identity, feature table,
// registers, scheduler statistics, CPU monitor, event set-up and the log.
#include <chrono>
#include <cstdio>

#include "command_entry.h"

namespace dspsim {

namespace {

// Answers the module-wide commands from the state held in Module: clean-up, reset, identity, the
// feature walk, CPU limits, event set-up and the log. Most handlers either report state or replace
// it in one step. Two are walked over several commands: the feature table, where the caller sends
// back the last name, and the log, where the module itself remembers the position.
uint32_t Cleanup(CommandContext& ctx, const tOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_CMD& cmd,
                 tOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_RSP&) {
  Module& m = ctx.module;
  // Each flag acts on its own table, and several may be set in one command. Unset flags leave
  // their objects as they are.
  if (cmd.ulCppForwardFlag) m.forwarders.Clear();
  // With only the member flag set, the sessions stay open and keep their handles but lose their
  // members.
  if (cmd.ulNetRtpMemberFlag)
    m.rtp_sessions.ForEach([](const tOCTVC1_HANDLE&, RtpSession& s) { s.members.clear(); });
  if (cmd.ulNetRtpSessionFlag) m.rtp_sessions.Clear();
  // Likewise, this flag alone disconnects the terms without closing them.
  if (cmd.ulVspMpVocTermConnectFlag)
    m.terms.ForEach([](const tOCTVC1_HANDLE&, Term& t) { t.connected = false; });
  if (cmd.ulVspMpVocTermFlag) m.terms.Clear();
  if (cmd.ulNetLocalHostFlag) m.hosts.Clear();
  if (cmd.ulNetGatewayFlag) m.gateways.Clear();
  if (cmd.ulNetEthLinkFlag) m.links.Clear();
  // Closes the handles only; the file contents in `files` remain and can be opened again.
  if (cmd.ulMainFileFlag) m.open_files.clear();
  // Puts the event set-up back to its default values.
  if (cmd.ulMainEventFlag) m.events = EventConfig{};
  return 0;
}

// The module restarts: it forgets every object and every session. No answer.
uint32_t Reset(CommandContext& ctx, const tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD&,
               tOCTVC1_MAIN_MSG_OCT1010_RESET_RSP&) {
  ctx.module.DropObjects();
  return 0;
}

// Only the firmware text comes from the module's state; the API versions are fixed, and the
// numeric ids and the texts have to be changed together.
uint32_t GetVersion(CommandContext& ctx, const tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD&,
                    tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP& rsp) {
  SetText(rsp.szFirmwareVersion, sizeof rsp.szFirmwareVersion, ctx.module.firmware);
  rsp.ulMainApiVersionId = rsp.ulCppApiVersionId = rsp.ulVspMpVocApiVersionId = 0x00010004;
  rsp.ulVspMpVidApiVersionId = rsp.ulNetApiVersionId = 0x00010004;
  SetText(rsp.szMainApiVersion, sizeof rsp.szMainApiVersion, "MAIN 1.4 (emulated)");
  SetText(rsp.szCppApiVersion, sizeof rsp.szCppApiVersion, "CPP 1.4 (emulated)");
  SetText(rsp.szVspMpVocApiVersion, sizeof rsp.szVspMpVocApiVersion, "VSPMP_VOC 1.4 (emulated)");
  SetText(rsp.szVspMpVidApiVersion, sizeof rsp.szVspMpVidApiVersion, "VSPMP_VID 1.4 (emulated)");
  SetText(rsp.szNetApiVersion, sizeof rsp.szNetApiVersion, "NET 1.4 (emulated)");
  return 0;
}

void SetMac(tOCTDEV_MAC_ADDRESS* field, const Mac& mac) {
  std::memset(field->abyReserved, 0, sizeof field->abyReserved);
  std::memcpy(field->abyMacAddress, mac.data(), 6);
}

uint32_t Info(CommandContext& ctx, const tOCTVC1_MAIN_MSG_OCT1010_INFO_CMD&,
              tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP& rsp) {
  const Module& m = ctx.module;
  rsp.ulOCT1010VersionId = 0x01010000;
  SetText(rsp.szOCT1010Version, sizeof rsp.szOCT1010Version, "OCT1010 emulated");
  // Sets the modules apart by index: module 0 reports 1000, module 3 reports 1003.
  rsp.ulSerialNumber = 1000 + m.index();
  rsp.ulProjectNumber = 1010;
  for (unsigned p = 0; p < 2; ++p) {
    // Both address arrays of the response carry the same two port MACs.
    SetMac(&rsp.aOCT1010MacAddress[p], m.mac(p));
    SetMac(&rsp.aMacAddress[p], m.mac(p));
  }
  rsp.ulOCT1010IDVersionId = 1;
  SetText(rsp.szOCT1010IDVersion, sizeof rsp.szOCT1010IDVersion, "ID emulated");
  rsp.ulTdmNumStream = 0;
  rsp.ulTdmStreamFrequency = 0;
  return 0;
}

// Must stay in step with the pattern Licensing parses, since a caller continues the walk by
// sending this name back.
std::string FeatureName(uint32_t index) { return "FEATURE_" + std::to_string(index); }

// The feature table is walked by name: FIRST gives entry 0, NEXT the entry
// after the named one. The eighth entry carries the session capacity.
uint32_t Licensing(CommandContext& ctx, const tOCTVC1_MAIN_MSG_LICENSING_INFO_CMD& cmd,
                   tOCTVC1_MAIN_MSG_LICENSING_INFO_RSP& rsp) {
  const Module& m = ctx.module;
  std::string name = TextOf(cmd.ObjectGet.szFeatureName, sizeof cmd.ObjectGet.szFeatureName);
  uint32_t index = 0;
  unsigned long named = 0;
  // Takes the index back out of the name. FIRST ignores the result, so a walk can start with an
  // empty name; the other two modes need it.
  bool has_index = std::sscanf(name.c_str(), "FEATURE_%lu", &named) == 1;
  switch (cmd.ObjectGet.ulGetMode) {
    case cOCTVC1_OBJECT_CURSOR_ENUM_FIRST:
      index = 0;
      break;
    case cOCTVC1_OBJECT_CURSOR_ENUM_SPECIFIC:
      if (!has_index) return cOCTVC1_GENERIC_RC_NO_MORE_OBJECT;
      index = static_cast<uint32_t>(named);
      break;
    case cOCTVC1_OBJECT_CURSOR_ENUM_NEXT:
      if (!has_index) return cOCTVC1_GENERIC_RC_NO_MORE_OBJECT;
      // NEXT after "FEATURE_6" gives index 7, the entry that carries the capacity.
      index = static_cast<uint32_t>(named) + 1;
      break;
    default:
      return cOCTVC1_GENERIC_RC_GET_MODE_INVALID;
  }
  // An endless table accepts whatever index is asked for and never reports DONE, so a walk over it
  // ends only when the caller stops.
  bool endless = m.licence_entries == kEndlessLicence;
  // Also covers an empty table, where even FIRST finds nothing.
  if (!endless && index >= m.licence_entries) return cOCTVC1_GENERIC_RC_NO_MORE_OBJECT;
  SetText(rsp.ObjectGet.szFeatureName, sizeof rsp.ObjectGet.szFeatureName, FeatureName(index));
  // With 8 entries, index 7 is answered with DONE; a further NEXT from it gives index 8 and the
  // no-more-object code above.
  bool last = !endless && index + 1 == m.licence_entries;
  rsp.ObjectGet.ulGetMode = last ? cOCTVC1_OBJECT_CURSOR_ENUM_DONE : cOCTVC1_OBJECT_CURSOR_ENUM_NEXT;
  rsp.ulFeatureType = 1;
  rsp.ulManagedFlag = 1;
  // Index 7 is the eighth entry, as counting starts at 0.
  rsp.ulLicenseValue = index == 7 ? 960 : 1;
  rsp.ulCurrentCount = 0;
  return 0;
}

uint32_t RegisterRead(CommandContext& ctx, const tOCTVC1_MAIN_MSG_REGISTER_READ_CMD&,
                      tOCTVC1_MAIN_MSG_REGISTER_READ_RSP& rsp) {
  rsp.ulTdmTimestampReg = ctx.module.tdm_timestamp;
  // Dividing by one nanosecond turns the duration into a plain count. The cast keeps the low 32
  // bits, so the value wraps about every 4.3 seconds and only short differences make sense.
  rsp.ulNanoSecondCounterReg = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch() /
                                                     std::chrono::nanoseconds(1));
  return 0;
}

uint32_t Scheduler(CommandContext& ctx, const tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_CMD& cmd,
                   tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_RSP& rsp) {
  // Statistics exist for this one process handle; another handle is refused.
  if (cmd.hVspMgrProcess != cOCTVC1_MAIN_PROCESS_VSPMGR)
    return cOCTVC1_MAIN_RC_SCHED_STATS_VIRTUAL_PROCESS_HANDLE_INVALID;
  rsp.ulNumActiveCore = 4;
  // The task count follows the number of open terms.
  rsp.ulNumTask = static_cast<uint32_t>(ctx.module.terms.size());
  rsp.ulCpuUsagePercent = ctx.module.cpu_percent;
  // The current and the maximum load are both read from the same field, so they are equal in each
  // reply.
  rsp.ulMaxCpuUsagePercent = ctx.module.cpu_percent;
  return 0;
}

uint32_t MonitorCpu(CommandContext& ctx, const tOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CMD& cmd,
                    tOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_RSP& rsp) {
  if (cmd.hProcess != cOCTVC1_MAIN_PROCESS_VSPMGR) return cOCTVC1_MAIN_RC_CPU_USAGE_HANDLE_INVALID;
  // Testing the high limit against 100 and the low limit against the high one bounds both. High 90
  // with low 80 passes, equal limits pass, and high 80 with low 90 is refused.
  if (cmd.ulAlarmThresholdHighPercent > 100 ||
      cmd.ulAlarmThresholdLowPercent > cmd.ulAlarmThresholdHighPercent)
    return cOCTVC1_MAIN_RC_CPU_USAGE_THRESHOLD_INVALID;
  ctx.module.cpu_high = cmd.ulAlarmThresholdHighPercent;
  ctx.module.cpu_low = cmd.ulAlarmThresholdLowPercent;
  rsp.hProcess = cmd.hProcess;
  return 0;
}

// Replaces the whole event set-up: a field sent as zero is stored as zero and does not keep its
// earlier value.
uint32_t ModifyEvents(CommandContext& ctx, const tOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CMD& cmd,
                      tOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_RSP&) {
  EventConfig& e = ctx.module.events;
  e.mask = cmd.ulEventMask;
  e.user_event_id = cmd.ulUserEventId;
  e.dest_obj = cmd.hEventDestObj;
  e.dest_port = cmd.ulEventDestObjPort;
  e.dest_fifo = cmd.ulEventDestObjFifoId;
  return 0;
}

// Up to five entries per command, newest first; a command with the newest
// flag starts again from the newest entry.
uint32_t LogRead(CommandContext& ctx, const tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_CMD& cmd,
                 tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_RSP& rsp) {
  Module& m = ctx.module;
  // The cursor counts how many entries, from the newest back, have been handed out. It lives in
  // the module, so successive commands continue one walk.
  if (cmd.ulGetNewestFlag) m.log_cursor = 0;
  uint32_t n = 0;
  while (n < cOCTVC1_MAIN_LOG_READ_MAX_ENTRY && m.log_cursor < m.log.size()) {
    // With 7 entries and the cursor at 0, the first command returns indexes 6 down to 2, the
    // second returns 1 and 0, and a third returns none, still with success.
    const LogEntry& entry = m.log[m.log.size() - 1 - m.log_cursor++];
    tOCTVC1_MAIN_LOG_ENTRY& out = rsp.aLogEntry[n++];
    out.ulLogSeqNumber = entry.seq;
    out.ulLogTimestamp = entry.timestamp;
    SetText(out.achLogMsg, sizeof out.achLogMsg, entry.text);
  }
  rsp.ulNumLogEntry = n;
  return 0;
}

uint32_t LogErase(CommandContext& ctx, const tOCTVC1_MAIN_MSG_LOG_ERASE_CMD&,
                  tOCTVC1_MAIN_MSG_LOG_ERASE_RSP&) {
  ctx.module.log.clear();
  // Reset together with the entries: a cursor left at 5 would make LogRead return nothing until
  // the new log held more than five entries.
  ctx.module.log_cursor = 0;
  return 0;
}

}  // namespace

std::vector<CommandEntry> MainCommands() {
  return {
      Bind<tOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_CMD, Cleanup>(),
      Bind<tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD, Reset>(),
      Bind<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD, GetVersion>(),
      Bind<tOCTVC1_MAIN_MSG_OCT1010_INFO_CMD, Info>(),
      Bind<tOCTVC1_MAIN_MSG_LICENSING_INFO_CMD, Licensing>(),
      Bind<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD, RegisterRead>(),
      Bind<tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_CMD, Scheduler>(),
      Bind<tOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CMD, MonitorCpu>(),
      Bind<tOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CMD, ModifyEvents>(),
      Bind<tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_CMD, LogRead>(),
      Bind<tOCTVC1_MAIN_MSG_LOG_ERASE_CMD, LogErase>(),
  };
}

}  // namespace dspsim
