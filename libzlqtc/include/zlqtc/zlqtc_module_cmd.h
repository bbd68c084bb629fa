/* Per-module commands of libzlq-tc: the one execution road of every OCTVC1
 * command to a module, the maintenance family built on it (one function per
 * command), file transfer and the event wait. C and C++.
 *
 * Rules:
 * - A module is named by its context, which the library owns; the contexts
 *   form a list from app_ctx_head, newest module first. The module-id
 *   functions of zlqtc_modules.h are the usual way in.
 * - Commands are sent once; a failure is logged at ERROR with
 *   "rc = 0x%08x (%s)" and gives -1, unless said otherwise.
 * - None of these functions takes a lock: callers on the session road hold
 *   the module lock, bring-up does not.
 * - Responses kept in the context hold the last successful read; texts that
 *   came from a module are printed only within their field size. */
#ifndef ZLQTC_MODULE_CMD_H
#define ZLQTC_MODULE_CMD_H

#include "octvc1/octvc1_main.h"
#include "octvc1/octvc1_pkt_api.h"
#include "zlqtc/zlqtc_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A module's context; opaque outside the library. */
typedef struct tOCTVOCSAMPLES_APP_CTX tOCTVOCSAMPLES_APP_CTX;

/* Head of the module list (the last module detected); null before
 * detection and after deactivation. */
ZLQTC_API extern tOCTVOCSAMPLES_APP_CTX* app_ctx_head;

/* ---- Execution ---- */

/* Executes the network-order command in CmdExecuteParms on the module's
 * packet-API session and returns the packet API's result unchanged (0, the
 * module's return code or a packet-API code). A timeout of 0 becomes 500 ms
 * and the caller sees 500 afterwards. */
ZLQTC_API tOCT_UINT32 zlqtc_octpktapi_cmd_execute(tOCTVOCSAMPLES_APP_CTX* AppCtx,
                                                  tOCTVC1_PKT_API_CMD_EXECUTE_PARMS* CmdExecuteParms);

/* Writes "xx-xx-xx-xx-xx-xx" (lower case, terminated) into mac_str, which
 * holds at least ZLQTC_MAC_STR_SZ (18) bytes. */
ZLQTC_API void zlqtc_mac_addr_to_str(char* mac_str, const tOCT_UINT8* mac);

/* ---- Maintenance ---- */

/* Frees every API object of the module. */
ZLQTC_API int zlqtc_cleanup_resources(tOCTVOCSAMPLES_APP_CTX* AppCtx);

/* Closes and reopens the module's command link between the two MACs kept in
 * the context; -1 (logged) when the reopen fails. */
ZLQTC_API int zlqtc_restore_session(tOCTVOCSAMPLES_APP_CTX* AppCtx);

/* Firmware versions, processor information and timing registers, kept in
 * the context; verbose logs them at STATS. */
ZLQTC_API int zlqtc_get_sw_version(tOCTVOCSAMPLES_APP_CTX* AppCtx, int verbose);
ZLQTC_API int zlqtc_get_hw_version(tOCTVOCSAMPLES_APP_CTX* AppCtx, int verbose);
ZLQTC_API int zlqtc_get_stats_registers(tOCTVOCSAMPLES_APP_CTX* AppCtx, int verbose);
/* 0 when the last register read shows a running TDM timestamp, else -1
 * (logged). Sends nothing. */
ZLQTC_API int zlqtc_vocallo_check(tOCTVOCSAMPLES_APP_CTX* AppCtx);

/* Walks the feature table into the context, at most 100 entries (-1 past
 * that). A failed command returns the module's code itself. */
ZLQTC_API int zlqtc_get_license(tOCTVOCSAMPLES_APP_CTX* AppCtx, int verbose);

/* Opens the links of Ethernet ports 0 and 1; on a failure closes what it
 * opened and returns -1. */
ZLQTC_API int zlqtc_open_eth_links(tOCTVOCSAMPLES_APP_CTX* AppCtx);
/* Closes the open links; stops at the first failure. */
ZLQTC_API int zlqtc_close_eth_links(tOCTVOCSAMPLES_APP_CTX* AppCtx);

/* Scheduler statistics of the voice process, copied whole into *sched_rsp
 * in host order. */
ZLQTC_API int zlqtc_get_sheduler_usage(tOCTVOCSAMPLES_APP_CTX* AppCtx,
                                       tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_RSP* sched_rsp);
/* CPU-usage alarm thresholds of the voice process, in percent. */
ZLQTC_API int zlqtc_set_cpu_threshold(tOCTVOCSAMPLES_APP_CTX* AppCtx, unsigned int h_percent,
                                      unsigned int l_percent);
/* Adds mask to the module's event mask, events going to the forwarder that
 * host set-up opened. */
ZLQTC_API int zlqtc_enable_events(tOCTVOCSAMPLES_APP_CTX* AppCtx, unsigned int mask);

/* Logs up to max_log_entries entries of the module's log at ERROR, newest
 * first, five per command. */
ZLQTC_API int zlqtc_read_log(tOCTVOCSAMPLES_APP_CTX* AppCtx, int max_log_entries);
/* Erases the module's log. */
ZLQTC_API int zlqtc_erase_log(tOCTVOCSAMPLES_APP_CTX* AppCtx);

/* Restarts the module: the command is sent (the module answers nothing)
 * and 0 returned at once. The packet API completes it about 500 ms later;
 * completions already due are collected first, and when every asynchronous
 * packet is still taken the call waits for the oldest. The module's flags
 * are the caller's business. */
ZLQTC_API int zlqtc_reset(tOCTVOCSAMPLES_APP_CTX* AppCtx);

/* Waits up to f_ulTimeoutMs (0: look once) for one event. 0 with the event
 * id in *event_id and the event, header first and in network order, in
 * abyPayload, the unused rest of the buffer zeroed;
 * cOCTVC1_PKT_API_RC_TIMEOUT (not logged) when none is pending; -1 (logged)
 * on any other failure. */
ZLQTC_API int zlqtc_wait_for_event(tOCTVOCSAMPLES_APP_CTX* AppCtx, void* abyPayload,
                                   unsigned int abyPayload_size, unsigned int* event_id,
                                   unsigned int f_ulTimeoutMs);

/* ---- File transfer, 400 data bytes per command; no module file stays open
 * after a failure ---- */

/* Copies module file remotefile into localfile (created or truncated). A
 * failed read leaves what was written so far. */
ZLQTC_API int zlqtc_read_file_from_vocallo(tOCTVOCSAMPLES_APP_CTX* AppCtx, const char* localfile,
                                           const char* remotefile, int progress);
/* Copies local file localfile into module file remotefile. */
ZLQTC_API int zlqtc_write_file_to_vocallo(tOCTVOCSAMPLES_APP_CTX* AppCtx, const char* localfile,
                                          const char* remotefile, int progress);
/* Copies [bin_file, bin_file_end) into module file remotefile; bin_name only
 * names the range in messages. */
ZLQTC_API int zlqtc_write_bin_file_to_vocallo(tOCTVOCSAMPLES_APP_CTX* AppCtx, const char* bin_name,
                                              const void* bin_file, const void* bin_file_end,
                                              const char* remotefile, int progress);
/* Deletes module file remotefile. */
ZLQTC_API int zlqtc_delete_file_from_vocallo(tOCTVOCSAMPLES_APP_CTX* AppCtx, const char* remotefile);

#ifdef __cplusplus
}
#endif

#endif /* ZLQTC_MODULE_CMD_H */
