/* The TCP-server framework the server program runs on: a run loop on the
 * main thread, worker threads added before it runs, console and log output
 * that any thread may use, and a time-of-day text. C and C++.
 *
 * Rules:
 * - Call order: message_setMaxSize, log_setLevel, server_init, then
 *   thread_addThreads (any number of times), then server_run.
 * - server_run starts every added thread, each running its function once with
 *   a null argument, and returns only when all of them have returned.
 * - thread_printf and the writers that log_header hands out may be used from
 *   any thread; each call writes whole lines, never interleaved.
 * - A log record is written only when its level is at or below the level set
 *   with log_setLevel (lower numbers are more severe). */
#ifndef ZLQ_TCPSERVER_H
#define ZLQ_TCPSERVER_H

#ifdef __cplusplus
extern "C" {
#endif

#define LOG_LEVEL_FATAL 0
#define LOG_LEVEL_ERROR 10
#define LOG_LEVEL_WARN 20
#define LOG_LEVEL_INFO 30
#define LOG_LEVEL_DEBUG 40
#define LOG_LEVEL_TRACE 50

typedef void* (*thread_function_t)(void* argument);
typedef int (*log_writer_t)(const char* format, ...);

/* Largest message the framework handles; returns 0. */
int message_setMaxSize(int size);
/* The framework log's level; returns 0. */
int log_setLevel(int level);
/* Forgets threads added before; returns 0. */
int server_init(void);
/* Adds count threads running function; the name labels them in the log.
 * Returns 0, or -1 for a null function or a count below 1. */
int thread_addThreads(int count, thread_function_t function, const char* name);
/* Runs the added threads; 0 once all have returned, or the thread-creation
 * error number when one cannot be started. */
int server_run(void);

/* Writes "HH:MM:SS" (8 characters and a terminator) at buffer. */
void time_formatCurrentTime(char* buffer);
/* printf to standard output as one unit; returns the character count. */
int thread_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
/* A writer for one log record tagged with the source position and level.
 * The tag is kept per thread until that thread's next log_header. */
log_writer_t log_header(const char* file, const char* function, int line, int level);

#ifdef __cplusplus
}
#endif

#endif /* ZLQ_TCPSERVER_H */
