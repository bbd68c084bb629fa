// Everything the emulator knows, in one place: its modules, the faults to
// inject, the command log, the timers and the counters. The event loop and
// the control channel work on it under the emulator's one lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "command_log.h"
#include "faults.h"
#include "module.h"
#include "timer_queue.h"

namespace dspsim {

struct Stats {
  uint64_t frames = 0;     // frames received for a module (or broadcast)
  uint64_t malformed = 0;  // ... that could not be read; ignored
  uint64_t ignored = 0;    // well formed but nothing for a module to do
  uint64_t responses = 0;
  uint64_t rejects = 0;
  uint64_t events = 0;
  uint64_t send_errors = 0;
};

struct State {
  std::vector<Module> modules;
  FaultRegistry faults;
  CommandLog log;
  TimerQueue timers;
  Stats stats;
  std::map<unsigned, uint64_t> cpu_schedules;  // module -> timer id
  std::function<bool(const uint8_t*, size_t)> send;

  Module* ModuleAt(long index) {
    return index >= 0 && static_cast<size_t>(index) < modules.size() ? &modules[index] : nullptr;
  }
  bool Send(const uint8_t* frame, size_t len) {
    bool ok = send && send(frame, len);
    if (!ok) ++stats.send_errors;
    return ok;
  }
};

}  // namespace dspsim
