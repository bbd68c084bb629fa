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

// Every log call of the server goes through the library's hook.
#define ZLQSRV_LOG(level, ...)                                         \
  do {                                                                 \
    if (zlqtc_log_func != nullptr) zlqtc_log_func(level, __VA_ARGS__); \
  } while (0)
