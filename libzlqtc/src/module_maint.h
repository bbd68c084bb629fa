// Maintenance commands of a module: one function per OCTVC1 command, plus a
// register check that sends nothing. Each takes the module context, sends
// its command(s) once through zlq_execute and, on failure, logs its message
// at ERROR with "rc = 0x%08x (%s)" and returns -1 (unless stated). They take
// no lock: callers on the session road hold the module lock, bring-up does
// not. Responses kept in the context hold the last successful read. Texts
// that came from a module are printed only within their field size.
#pragma once

#include "app_ctx.h"

extern "C" {

// Frees every API object of the module.
int zlqtc_cleanup_resources(tOCTVOCSAMPLES_APP_CTX* AppCtx);

// Closes and reopens the module's command link (PktApiInfo) between the two
// MACs kept in the context; -1 (logged) when the reopen fails.
int zlqtc_restore_session(tOCTVOCSAMPLES_APP_CTX* AppCtx);

// Firmware versions into ModuleSwVersionRsp; verbose logs them at STATS.
int zlqtc_get_sw_version(tOCTVOCSAMPLES_APP_CTX* AppCtx, int verbose);
// Processor information into ModuleHwVersionRsp; verbose logs it at STATS.
int zlqtc_get_hw_version(tOCTVOCSAMPLES_APP_CTX* AppCtx, int verbose);
// Timing registers into ModuleStatsRegRsp; verbose logs them at STATS.
int zlqtc_get_stats_registers(tOCTVOCSAMPLES_APP_CTX* AppCtx, int verbose);
// 0 when the last register read shows a running TDM timestamp, else -1
// (logged). Sends nothing.
int zlqtc_vocallo_check(tOCTVOCSAMPLES_APP_CTX* AppCtx);

// Walks the feature table into ModuleLicensingRsp / ModuleLicnesingCnt, at
// most 100 entries (-1 past that). A failed command returns the module's
// code itself.
int zlqtc_get_license(tOCTVOCSAMPLES_APP_CTX* AppCtx, int verbose);

// Opens the links of Ethernet ports 0 and 1 into ahEthLinks; on a failure
// closes what it opened and returns -1.
int zlqtc_open_eth_links(tOCTVOCSAMPLES_APP_CTX* AppCtx);
// Closes the open links (a first handle word of all ones means closed);
// stops at the first failure.
int zlqtc_close_eth_links(tOCTVOCSAMPLES_APP_CTX* AppCtx);

// Scheduler statistics of the voice process, copied whole into *sched_rsp in
// host order.
int zlqtc_get_sheduler_usage(tOCTVOCSAMPLES_APP_CTX* AppCtx, tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_RSP* sched_rsp);
// CPU-usage alarm thresholds of the voice process, in percent.
int zlqtc_set_cpu_threshold(tOCTVOCSAMPLES_APP_CTX* AppCtx, unsigned int h_percent, unsigned int l_percent);
// Adds mask to the module's event mask, events going to the forwarder that
// host set-up opened.
int zlqtc_enable_events(tOCTVOCSAMPLES_APP_CTX* AppCtx, unsigned int mask);

// Logs up to max_log_entries entries of the module's log at ERROR, newest
// first, five per command.
int zlqtc_read_log(tOCTVOCSAMPLES_APP_CTX* AppCtx, int max_log_entries);
// Erases the module's log.
int zlqtc_erase_log(tOCTVOCSAMPLES_APP_CTX* AppCtx);

// Restarts the module: the command is sent (the module answers nothing)
// and 0 returned at once. The packet API completes it about 500 ms later;
// completions already due are collected first, and when every asynchronous
// packet is still taken the call waits for the oldest. The module's flags
// are the caller's business.
int zlqtc_reset(tOCTVOCSAMPLES_APP_CTX* AppCtx);

}  // extern "C"

// Takes the completions of earlier resets that are due, without waiting,
// so that their packets are free again.
void zlq_collect_reset_completions(tOCTVOCSAMPLES_APP_CTX* ctx);
