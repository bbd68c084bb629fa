// Reports of the library's recover and forced-exit conventions, and mutex
// operations that report their failures.
#include <cstdio>
#include <cstdlib>

#include "common/zlq_internal.h"

extern "C" {

// Despite the text it logs, nothing is undone or retried: control returns to the caller, which
// goes on.
void zlq_vrak_recover(const char* func, int line) {
  ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Error at %s : %d\n", func, line);
  ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Zelqora VRAK attempting to recover...\n");
}

void zlq_order_fault(const char* call, const char* what) {
  // The record has static storage and starts zeroed, so until a log callback is set the message
  // has to go to standard error.
  if (g_zlq_event_inf.sm.zlq_log != nullptr) {
    ZLQ_LOG(ZLQ_LOGLEVEL_CRIT, "%s: %s\n", call, what);
  } else {
    std::fprintf(stderr, "%s: %s\n", call, what);
  }
}

void zlq_vrak_exit(const char* func, int line) {
  ZLQ_LOG(ZLQ_LOGLEVEL_CRIT, "\nZelqora VRAK forced exit at %s:%d\n", func, line);
  // Unlike exit, _exit runs no atexit handlers or static destructors and flushes no stdio buffers.
  _exit(EXIT_FAILURE);
}

void zlq_vrak_init_lock(pthread_mutex_t* lock, const char* func, int line) {
  // The pthread calls return their error number instead of setting errno. The func and line passed
  // in are those of the VRAK_INIT_LOCK call, so the log points there.
  if (pthread_mutex_init(lock, nullptr) != 0) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Failed to get mutex at %s:%d\n", func, line);
    zlq_vrak_recover(func, line);
  }
}

void zlq_vrak_get_lock(pthread_mutex_t* lock, const char* func, int line) {
  if (pthread_mutex_lock(lock) != 0) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Failed to get lock at %s:%d\n", func, line);
    zlq_vrak_recover(func, line);
  }
}

void zlq_vrak_put_lock(pthread_mutex_t* lock, const char* func, int line) {
  if (pthread_mutex_unlock(lock) != 0) {
    ZLQ_LOG(ZLQ_LOGLEVEL_ERROR, "Failed to put lock at %s:%d\n", func, line);
    zlq_vrak_recover(func, line);
  }
}

}  // extern "C"
