// Library-internal part of the interface of libzlq_mg that its parts share:
// the management transaction machinery behind the synchronous calls (the
// interface waits, the stack manager stores confirms) and the reporting
// conventions of its code. None of it is exported.
#pragma once

#include "mgkit/ssi.h"
#include "zlq_mg/zlq_mg.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Management transactions ---- */

/* What a request carries in hdr.transId for id: the id in the low byte, the
 * hand-out's generation above it. A confirm is stored only while its id's
 * slot waits for exactly this value, so a late confirm never answers a later
 * request that reuses the id. */
U32 zlq_transId_tag(S16 id);
/* Confirm side: stores status in the slot that waits for transId. When
 * status is LCM_PRIM_OK and the slot holds a buffer, len bytes of cfm are
 * copied into it first (cfm may be null with len 0). Anything else is
 * dropped. */
void zlq_store_result(U32 transId, S16 status, const void* cfm, size_t len);
/* Ends the slot's wait with ret: later confirms are dropped, obj forgotten. */
void zlq_end_transId(S16 id, S16 ret);
/* Gives the slot of id the buffer into which an OK confirm is copied; the
 * slot forgets it when its wait ends. */
void zlq_set_result_buffer(S16 id, void* obj);
/* The waits behind LIBZLQ_WAIT_FOR_CMD_RESULT and the status wait; both end
 * the slot's wait and return its ret. */
int32_t zlq_wait_cmd_result(S16 id, const char* func, int line);
int32_t zlq_wait_sta_result(S16 id);

#define LIBZLQ_WAIT_FOR_CMD_RESULT(tid) zlq_wait_cmd_result((tid), __func__, __LINE__)
/* ---- Reporting ---- */

#define THROTTLE_INTERVAL 1000 /* ms */

#define ZLQ_LOG_THROTTLE(level, fmt, ...)                                                           \
  do {                                                                                              \
    if (SGetEpcTime(&g_currentTime) == ROK && g_currentTime - g_lastLogPrint > THROTTLE_INTERVAL) { \
      ZLQ_LOG(level, fmt, ##__VA_ARGS__);                                                           \
      g_lastLogPrint = g_currentTime;                                                               \
    }                                                                                               \
  } while (0)

/* One line naming the call made out of order and what it lacked, before the
 * process ends: to the log at CRIT, or to standard error without one. */
void zlq_order_fault(const char* call, const char* what);

/* Report and go on; report and end the process at once, without clean-up. */
void zlq_vrak_recover(const char* func, int line);
void zlq_vrak_exit(const char* func, int line) __attribute__((noreturn));
#define VRAK_ASSERT zlq_vrak_recover(__func__, __LINE__)
#define VRAK_EXIT zlq_vrak_exit(__func__, __LINE__)

/* Mutex operations that report a failure and go on as if it had worked. */
void zlq_vrak_init_lock(pthread_mutex_t* lock, const char* func, int line);
void zlq_vrak_get_lock(pthread_mutex_t* lock, const char* func, int line);
void zlq_vrak_put_lock(pthread_mutex_t* lock, const char* func, int line);
#define VRAK_INIT_LOCK(lock) zlq_vrak_init_lock(&(lock), __func__, __LINE__)
#define VRAK_GET_LOCK(lock) zlq_vrak_get_lock(&(lock), __func__, __LINE__)
#define VRAK_PUT_LOCK(lock) zlq_vrak_put_lock(&(lock), __func__, __LINE__)

#ifdef __cplusplus
}

namespace zlq {

// Scoped hold of a library mutex with the reporting lock operations.
class VrakLock {
 public:
  VrakLock(pthread_mutex_t& mu, const char* func, int line) : mu_(mu), func_(func), line_(line) {
    zlq_vrak_get_lock(&mu_, func_, line_);
  }
  ~VrakLock() { zlq_vrak_put_lock(&mu_, func_, line_); }
  VrakLock(const VrakLock&) = delete;
  VrakLock& operator=(const VrakLock&) = delete;

 private:
  pthread_mutex_t& mu_;
  const char* func_;
  int line_;
};

}  // namespace zlq

#define ZLQ_SCOPED_LOCK(name, mu) zlq::VrakLock name(mu, __func__, __LINE__)
#endif
