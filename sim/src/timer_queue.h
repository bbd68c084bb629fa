// Deadlines of the event loop: delayed responses and scheduled events. Not
// thread-safe; the emulator's lock covers it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace dspsim {

class TimerQueue {
 public:
  using Clock = std::chrono::steady_clock;
  // Gets the time RunDue was called with, so repeating tasks re-arm from it.
  using Task = std::function<void(Clock::time_point now)>;

  // Returns an id for Cancel.
  uint64_t At(Clock::time_point when, Task task) {
    uint64_t id = next_id_++;
    tasks_.emplace(std::make_pair(when, id), std::move(task));
    return id;
  }
  void Cancel(uint64_t id) {
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
      if (it->first.second == id) {
        tasks_.erase(it);
        return;
      }
    }
  }
  // Runs every task due by `now` (tasks may add tasks).
  void RunDue(Clock::time_point now) {
    while (!tasks_.empty() && tasks_.begin()->first.first <= now) {
      Task task = std::move(tasks_.begin()->second);
      tasks_.erase(tasks_.begin());
      task(now);
    }
  }
  // Milliseconds until the next task (rounded up), -1 when there is none.
  int MsUntilNext(Clock::time_point now) const {
    if (tasks_.empty()) return -1;
    auto left = tasks_.begin()->first.first - now;
    if (left <= Clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
  }
  size_t size() const { return tasks_.size(); }
  void Clear() { tasks_.clear(); }

 private:
  std::map<std::pair<Clock::time_point, uint64_t>, Task> tasks_;
  uint64_t next_id_ = 1;
};

}  // namespace dspsim
