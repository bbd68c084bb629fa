// Everything the emulator knows, in one place: its modules, the faults to
// inject, the command log, the timers and the counters. The event loop and
// the control channel work on it holding the emulator's lock alone; module
// threads hold it shared, each working on its own module, and reach what
// they have in common (faults, log, timers) through the methods below.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "command_log.h"
#include "faults.h"
#include "module.h"
#include "timer_queue.h"

namespace dspsim {

struct Stats {
  using Counter = std::atomic<uint64_t>;
  Counter frames{0};     // frames received for a module (or broadcast)
  Counter malformed{0};  // ... that could not be read; ignored
  Counter ignored{0};    // well formed but nothing for a module to do
  Counter responses{0};
  Counter rejects{0};
  Counter events{0};
  Counter send_errors{0};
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

  // For the frame dispatch, which module threads run side by side.
  std::optional<Fault> TakeFault(int module, uint32_t cmd_id) {
    std::lock_guard<std::mutex> guard(common_mutex_);
    return faults.Take(module, cmd_id);
  }
  void AddLog(const LogRecord& record) {
    std::lock_guard<std::mutex> guard(common_mutex_);
    log.Add(record);
  }
  void ArmTimer(TimerQueue::Clock::time_point when, TimerQueue::Task task) {
    {
      std::lock_guard<std::mutex> guard(common_mutex_);
      timers.At(when, std::move(task));
    }
    timer_armed.store(true);
  }
  // Set by ArmTimer: the event loop must look at its deadlines again.
  std::atomic<bool> timer_armed{false};

 private:
  std::mutex common_mutex_;
};

}  // namespace dspsim
