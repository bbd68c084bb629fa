// A system task: one thread that runs the activations of the layer tasks
// attached to it, one queued message at a time, in the order posted.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <optional>
#include <thread>

#include "mgkit/ss_task.h"
#include "system/msg_buf.h"
#include "system/mutex.h"

namespace mgkit {

// What a system task's thread may do while its queue is empty instead of
// sleeping: serve descriptors of a layer (its sockets), so that what they
// bring is handled on the layer's thread with no hand-over to it. What is
// posted meanwhile runs within the serving.
class IdleServer {
 public:
  virtual ~IdleServer() = default;
  // Serves until runPosted returns false; calls it whenever the eventfd
  // `posted` is readable (something was posted). runPosted runs what is
  // queued and says whether to go on serving.
  virtual void serve(int posted, const std::function<bool()>& runPosted) = 0;
};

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
  // The thread serves `server` for task key while the queue is empty; null
  // stops that. forget(key) stops it too.
  void serveWhileIdle(TaskKey key, IdleServer* server);
  // Called on the thread within its idle server, with nothing queued or
  // running.
  bool idleHere();

 private:
  struct Item {
    TaskKey key;
    ActvTsk actv;
    Pst pst;
    BufferPtr msg;
  };
  void run();
  // Within the idle server: runs what is queued; false once the thread is
  // to leave it.
  bool runPosted(IdleServer* server) EXCLUDES(mu_);
  // Runs the activation at the front of the queue, mu_ let go meanwhile.
  void runFront() REQUIRES(mu_);
  void kick();  // wakes the thread within its idle server

  const int posted_;  // eventfd: readable once something was posted while idle
  Mutex mu_;
  std::condition_variable cv_;  // waits on mu_
  std::deque<Item> queue_ GUARDED_BY(mu_);
  bool stopping_ GUARDED_BY(mu_) = false;
  std::optional<TaskKey> running_ GUARDED_BY(mu_);  // activation in hand
  IdleServer* idle_ GUARDED_BY(mu_) = nullptr;
  TaskKey idleKey_ GUARDED_BY(mu_) = 0;  // whose idle_ is
  bool idling_ GUARDED_BY(mu_) = false;  // the thread is in idle_
  std::thread thread_;              // constant after construction
};

}  // namespace mgkit
