// A system task: one thread that runs the activations of the layer tasks
// attached to it, one queued message at a time, in the order posted.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "mgkit/ss_task.h"
#include "msg_buf.h"

namespace mgkit {

// A layer task is named by entity and instance.
using TaskKey = U16;
constexpr TaskKey taskKey(Ent ent, Inst inst) { return static_cast<TaskKey>(ent << 8 | inst); }

class SysTask {
 public:
  SysTask();  // starts the thread; throws std::system_error when it cannot
  ~SysTask();
  SysTask(const SysTask&) = delete;
  SysTask& operator=(const SysTask&) = delete;

  void post(TaskKey key, ActvTsk actv, const Pst& pst, BufferPtr msg);
  // Frees the queued messages of key and waits until no activation of key
  // runs, unless called from that activation.
  void forget(TaskKey key);
  // Ends the thread after the message in hand and frees the rest of the
  // queue. Must not be called on the task's own thread.
  void stop();
  bool onOwnThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  struct Item {
    TaskKey key;
    ActvTsk actv;
    Pst pst;
    BufferPtr msg;
  };
  void run();

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Item> queue_;          // guarded by mu_
  bool stopping_ = false;           // guarded by mu_
  std::optional<TaskKey> running_;  // guarded by mu_: activation in hand
  std::thread thread_;              // constant after construction
};

}  // namespace mgkit
