/* The example gateway as the H.248 benchmark runs it: the same program
 * (examples/mg_gateway.c, its main built as mg_gateway_main), with what it
 * prints written in batches. The example flushes the lines of each message
 * it handles; here they go out at once when the last write is BATCH_MS old,
 * and otherwise a writer thread writes them, with what follows, at the end
 * of that interval. A busy gateway so makes one write every BATCH_MS
 * instead of one a message on the thread that answers the controller,
 * which the benchmark's figures would count; a gateway of one's own needs
 * none of it. */
#define _GNU_SOURCE /* fopencookie */
#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int mg_gateway_main(int argc, char** argv);

enum { BATCH_MS = 5 };

static pthread_mutex_t mu = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t due; /* on CLOCK_MONOTONIC: bytes wait to be written */
/* Guarded by mu. */
static char* pending;
static size_t pendingLen, pendingCap;
static long long lastWrite; /* ms, monotonic */
static int waiting;         /* the writer has pending bytes to write */

static long long now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

/* With mu held. */
static void write_pending(void) {
  for (size_t at = 0; at < pendingLen;) {
    ssize_t n = write(STDOUT_FILENO, pending + at, pendingLen - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += (size_t)n;
  }
  pendingLen = 0;
  lastWrite = now_ms();
}

static ssize_t batched_write(void* cookie, const char* buf, size_t size) {
  (void)cookie;
  pthread_mutex_lock(&mu);
  if (pendingLen + size > pendingCap) {
    size_t cap = pendingCap > 0 ? pendingCap : 1 << 16;
    while (cap < pendingLen + size) cap *= 2;
    char* grown = realloc(pending, cap);
    if (grown == NULL) {
      pthread_mutex_unlock(&mu);
      return -1;
    }
    pending = grown;
    pendingCap = cap;
  }
  memcpy(pending + pendingLen, buf, size);
  pendingLen += size;
  if (now_ms() - lastWrite >= BATCH_MS) {
    write_pending();
  } else if (!waiting) {
    waiting = 1;
    pthread_cond_signal(&due);
  }
  pthread_mutex_unlock(&mu);
  return (ssize_t)size;
}

static void* writer(void* arg) {
  (void)arg;
  pthread_mutex_lock(&mu);
  for (;;) {
    while (!waiting) pthread_cond_wait(&due, &mu);
    const long long at = lastWrite + BATCH_MS;
    const struct timespec until = {(time_t)(at / 1000), (long)(at % 1000) * 1000000L};
    while (now_ms() < at && pthread_cond_timedwait(&due, &mu, &until) != ETIMEDOUT) {
    }
    write_pending();
    waiting = 0;
  }
  return NULL;
}

/* At exit: what the stream and the batch still hold. */
static void write_rest(void) {
  fflush(stdout);
  pthread_mutex_lock(&mu);
  write_pending();
  pthread_mutex_unlock(&mu);
}

int main(int argc, char** argv) {
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&due, &attr);
  FILE* batched = fopencookie(NULL, "w", (cookie_io_functions_t){.write = batched_write});
  pthread_t thread;
  if (batched != NULL && pthread_create(&thread, NULL, writer, NULL) == 0) {
    pthread_detach(thread);
    stdout = batched;
    atexit(write_rest);
  }
  return mg_gateway_main(argc, argv);
}
