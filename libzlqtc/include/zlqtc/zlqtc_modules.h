/* Bringing the DSP modules up and down, and reading them one by one:
 * discovery behind the host adapters, detection from the configuration
 * block, activation, reset, deactivation, the per-module accessors and two
 * time helpers. C and C++.
 *
 * Rules:
 * - Order of use: zlqtc_detect_init_modules, (zlqtc_module_reset and a wait
 *   for the restart,) zlqtc_activate_modules, sessions, then
 *   zlqtc_deactivate_modules. Detection runs once: a second call is refused
 *   until deactivation has run, whether or not the first call succeeded.
 * - A module is named by its id, counted from 1 in detection order and never
 *   reused within a process (a new detection continues the count).
 * - Detection, activation and deactivation change the module list: they must
 *   not run while any other function of the library runs. Reset and session
 *   restore take the module's lock, so they wait for a create, free or poll
 *   on the same module.
 * - Results are int: 0 on success, -1 on failure (unknown id included);
 *   messages go to the library's log hook. The library owns the discovery
 *   map and every module context; text pointers it returns stay valid while
 *   the module is detected. The caller owns every buffer it passes. */
#ifndef ZLQTC_MODULES_H
#define ZLQTC_MODULES_H

#include "zlqtc/zlqtc_api.h"

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include "zlqtc/zlqtc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The last discovery's result: one entry per host adapter behind which
 * modules were found, in adapter order. */
ZLQTC_API extern zlqtc_nic_vocallo_map_t zlqtc_nv_map[ZLQTC_MAX_HOST_VOCALLO_NIC];
ZLQTC_API extern uint32_t zlqtc_nv_map_sz;

/* Discovers the modules behind every host adapter (3 s per adapter) and
 * probes each once. Only cfg->log is used. Hands out the map and its count;
 * 0 when at least one adapter has modules behind it, else -1. A device
 * reachable through both of its ports is recorded once, through the first. */
ZLQTC_API int zlqtc_get_nic_vocallo_map(const zlqtc_init_cfg_t* cfg,
                                        zlqtc_nic_vocallo_map_t** nic_vocallo_map, uint32_t* nic_voc_map_idx);

/* Copies the configuration block, installs its log hook, checks it, runs
 * discovery and opens a command link to every discovered module that the
 * block admits. *detected receives the number of modules detected. A module
 * whose UDP port block would pass 65535 or whose address would leave its
 * subnet is refused with a log line; a module reached twice is detected
 * once. -1 on failure (also when no module was detected). */
ZLQTC_API int zlqtc_detect_init_modules(const zlqtc_init_cfg_t* cfg, int* detected);

/* Checks firmware, identity, feature table and registers of every detected
 * module and builds its links and IP host. *activated receives the number of
 * modules made ready by this call. 0 when at least one was, else -1. A
 * module on the wrong firmware ends the walk with -1 (the modules readied
 * before it stay ready and are counted). cfg is not used. */
ZLQTC_API int zlqtc_activate_modules(const zlqtc_init_cfg_t* cfg, int* activated);

/* Tears every detected module down (ready or not), frees its context and
 * allows a new detection. Returns 0. */
ZLQTC_API int zlqtc_deactivate_modules(void);

/* Takes the module out of service (not ready, CPU and session-limit marks
 * cleared) and restarts it; activate again after the restart. */
ZLQTC_API int zlqtc_module_reset(uint16_t module_idx);
/* 0 when the module is ready and has reported no fatal error, else -1. */
ZLQTC_API int zlqtc_is_module_active(uint16_t module_idx);
/* Opens the module's Ethernet links and builds its IP host. */
ZLQTC_API int zlqtc_module_create_host(uint16_t module_idx);
/* Reopens the module's command link and frees every API object on it. */
ZLQTC_API int zlqtc_module_restore_session(uint16_t module_idx);

/* The number of detected modules. */
ZLQTC_API int zlqtc_detected_vocallo_modules(void);
/* The id of the module at a position of the module list, counted from 1 at
 * the most recently detected module. -1 when the position is 0 or beyond the
 * end. */
ZLQTC_API int zlqtc_module_get_instance(uint16_t instance_idx, uint16_t* app_idx);
/* Reads the module's firmware versions and copies its firmware text into
 * sw_version (always terminated, cut to fit, zero-padded). Returns the
 * read's result; the copy is made even when the read failed (last text). */
ZLQTC_API int zlqtc_module_get_sw_version(uint16_t module_idx, char* sw_version, uint32_t sw_version_sz);
/* Reads the module's feature table and writes the session capacity it
 * grants (at most 480) into *capacity. */
ZLQTC_API int zlqtc_module_get_capacity(uint16_t module_idx, int* capacity);
/* Writes which Ethernet port (0 or 1) the module is reached through; writes
 * nothing for an unknown id. */
ZLQTC_API void zlqtc_module_get_eth_port(uint16_t module_idx, int* eth_port);
/* The module's MAC text, or "N/A" for an unknown id. */
ZLQTC_API const char* zlqtc_module_mac(uint16_t module_idx);

/* localtime_r: the broken-down local time of *time in *now; now, or null on
 * failure. */
ZLQTC_API struct tm* zlqtc_localtime_r(const time_t* time, struct tm* now);
/* The current local date and time as "%c" in date_buffer, at most
 * date_buffer_size bytes; all zero when the time cannot be had. */
ZLQTC_API void zlqtc_date_and_time_format(char* date_buffer, size_t date_buffer_size);

#ifdef __cplusplus
}
#endif

#endif /* ZLQTC_MODULES_H */
