// Module bring-up through the transcoding library and the poll thread.
#pragma once

#include <chrono>

namespace zlqsrv {

// Checks that packet sockets can be opened, then brings the modules up.
// 0, or nonzero when they cannot or the bring-up fails.
int vocallo_init();
// Detect, reset each module, wait restart_wait (20 s in the server) for the
// restarts, activate, keep dumps when fewer activated than were detected,
// check each module and give it the CPU thresholds, start the poll thread.
// 0, or nonzero when detection or activation fails or the poll thread cannot
// be started; a failed detection is reported (ReportNoModule).
int BringUpModules(std::chrono::milliseconds restart_wait);

// The poll thread: zlqtc_poll every 50 ms, forever.
void* monitor_vmod(void* argument);

}  // namespace zlqsrv
