// The process-wide logger every part of the server and the transcoding
// library log through, and the thread starter of the server.
#pragma once

#include <pthread.h>

#include "zlqtc/zlqtc.h"

extern "C" {
// Drops levels below zlqloglevel; prints "[%-11s] * HH:MM:SS: text". Returns 0.
int log_printf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Starts start(argument) detached with a 1 MiB stack; 0 or the error number.
int launch_thread(pthread_t* thread, void* argument, void* (*start)(void*));
}

// Every log call of the server goes through the library's hook, read as the
// library reads it: it installs the hook again while other threads log.
#define ZLQSRV_LOG(level, ...)                                                               \
  do {                                                                                       \
    const zlqtc_log_func_t zlqsrv_hook = __atomic_load_n(&zlqtc_log_func, __ATOMIC_ACQUIRE); \
    if (zlqsrv_hook != nullptr) zlqsrv_hook(level, __VA_ARGS__);                             \
  } while (0)
