// Signals: interrupt, terminate and hang-up end the server (logged, after a
// second, status 0); broken pipe and user signal 1 are ignored.
#pragma once

namespace zlqsrv {

// Call on the main thread before any other thread starts: the terminating
// signals are blocked in every thread and taken by one waiting thread, so no
// handler runs in the middle of another thread's work. 0, or the error number
// when the waiting thread cannot be started.
int InstallSignalHandlers();

}  // namespace zlqsrv
