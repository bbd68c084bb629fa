/* Watching modules for CPU load and failure. C and C++.
 *
 * Rules:
 * - A module is named by its id (counted from 1 in detection order).
 * - zlqtc_module_set_cpu_threshold runs at bring-up, before polling starts;
 *   zlqtc_poll then runs from one thread (the server calls it every 50 ms).
 *   Neither may overlap with detection or deactivation.
 * - Results are int: 0 on success, -1 on failure; messages go to the
 *   library's log hook. Nothing is allocated for the caller. */
#ifndef ZLQTC_POLL_H
#define ZLQTC_POLL_H

#include "zlqtc/zlqtc_api.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads at most one pending event per ready module, without waiting: a
 * CPU-usage report at or above the module's high threshold marks the module
 * busy (it takes no new sessions), one below clears that mark. A module found
 * in a fatal state is reported once. Returns 0. */
ZLQTC_API int zlqtc_poll(void);

/* Programs the module's CPU-usage alarm with high and low percentages
 * (0 <= low < high <= 95) and turns its CPU-usage report on. -1 for
 * thresholds out of range (nothing stored or sent), for an unknown id, or
 * when the module refuses either command. */
ZLQTC_API int zlqtc_module_set_cpu_threshold(uint16_t module_idx, int high, int low);

#ifdef __cplusplus
}
#endif

#endif /* ZLQTC_POLL_H */
