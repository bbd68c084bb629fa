// The terminating signals are taken by a sigwait thread: logging and leaving
// from there is safe, which it would not be inside a handler.
#include "signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "log.h"

namespace zlqsrv {

namespace {

sigset_t TerminatingSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void* do_shut(void*) {
  const sigset_t set = TerminatingSignals();
  int signal_number = 0;
  while (sigwait(&set, &signal_number) != 0) {
  }
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Caught SIG %d, Exiting Server!\n", signal_number);
  sleep(1);
  std::fflush(nullptr);
  _exit(0);  // other threads may be anywhere: run no exit handlers under them
}

}  // namespace

int InstallSignalHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGUSR1, &ignore, nullptr);
  const sigset_t set = TerminatingSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  pthread_t waiter;
  return launch_thread(&waiter, nullptr, do_shut);
}

}  // namespace zlqsrv
