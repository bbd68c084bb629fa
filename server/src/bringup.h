// Module bring-up through the transcoding library and the poll thread.
#pragma once

#include <chrono>

namespace zlqsrv {

// Detect, reset each module, wait for the restarts, activate, keep dumps when
// fewer activated than were detected, check each module and give it the CPU
// thresholds, start the poll thread. 0, or nonzero when detection or
// activation fails or the poll thread cannot be started.
int vocallo_init();
// The same with another wait for the restarts (tests of the order).
int BringUpModules(std::chrono::milliseconds restart_wait);

// The poll thread: zlqtc_poll every 50 ms, forever.
void* monitor_vmod(void* argument);

}  // namespace zlqsrv
