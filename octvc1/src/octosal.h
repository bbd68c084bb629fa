/* OS layer of the packet API: sleep, a 32-bit millisecond clock and timed
 * mutexes. C and C++.
 * - The OS context argument is passed through and never used.
 * - Results are tOCT_INT32, 0 for success; mutex calls return the POSIX error
 *   code (ETIMEDOUT on a time-out), OctOsalMutexOpen -1 when out of memory.
 * - A mutex handle is opaque; whoever opens it closes it.
 * - Times are milliseconds; cOCTOSAL_TIMEOUT_FOREVER waits without limit.
 * - The clock is monotonic: it does not follow changes of the system time,
 *   so a clock step neither expires nor stretches a wait. It wraps about
 *   every 49.7 days. */
#ifndef OCTVC1_OCTOSAL_H
#define OCTVC1_OCTOSAL_H

#include "octvc1/oct_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define cOCTOSAL_TIMEOUT_FOREVER 0xFFFFFFFFu

/* 0 yields the processor once; otherwise sleeps f_ulSleepMs. Returns 0. */
tOCT_INT32 OctOsalSleepMs(tPOCT_VOID f_pOsContext, tOCT_UINT32 f_ulSleepMs);
/* The monotonic clock in milliseconds, truncated to 32 bits. */
tOCT_UINT32 OctOsalGetTimeMs(tPOCT_VOID f_pOsContext);

tOCT_INT32 OctOsalMutexOpen(tPOCT_VOID f_pOsContext, tPOCT_VOID* f_phMutex);
tOCT_INT32 OctOsalMutexClose(tPOCT_VOID f_hMutex);
/* Takes the mutex, waiting at most f_ulTimeoutMs (0 = do not wait). The
 * mutex is not recursive: a holder must not seize it again. */
tOCT_INT32 OctOsalMutexSeize(tPOCT_VOID f_hMutex, tOCT_UINT32 f_ulTimeoutMs);
tOCT_INT32 OctOsalMutexRelease(tPOCT_VOID f_hMutex);

/* Milliseconds between two clock readings, the clock taken to have wrapped
 * once when the current reading is below the start. */
tOCT_UINT32 PktApiInstCalcElapsedTimeMs(tOCT_UINT32 f_ulCurrentTimeMs, tOCT_UINT32 f_ulStartTimeMs);

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_OCTOSAL_H */
