// System task thread and its message queue.
#include "sys_task.h"

namespace mgkit {

// The thread can enter run() at once. That works because thread_ is declared last, so the mutex,
// queue and flags are already constructed.
SysTask::SysTask() : thread_([this] { run(); }) {}

SysTask::~SysTask() {
  // After an explicit stop() the thread has been joined and is no longer joinable, so it is not
  // joined twice.
  if (thread_.joinable()) stop();
}

void SysTask::post(TaskKey key, ActvTsk actv, const Pst& pst, BufferPtr msg) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(Item{key, actv, pst, std::move(msg)});
  }
  // Wakes all waiters because forget() waits on the same condition; a single wake-up could go
  // there and leave run() asleep.
  cv_.notify_all();
}

void SysTask::forget(TaskKey key) {
  std::deque<Item> dropped;  // freed after the lock is released
  std::unique_lock<std::mutex> lock(mu_);
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->key == key) {
      dropped.push_back(std::move(*it));
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
  // On the task's own thread the wait would not end, since running_ keeps the key until the
  // activation returns. An empty running_ differs from any key and lets the wait pass.
  if (!onOwnThread()) cv_.wait(lock, [&] { return running_ != key; });
}

void SysTask::stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  thread_.join();
  // Declared before the lock, so the swapped-out messages are destroyed after the mutex is
  // released.
  std::deque<Item> rest;
  std::lock_guard<std::mutex> lock(mu_);
  rest.swap(queue_);
}

void SysTask::run() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Checked before the queue is read, so messages still waiting are not run; stop() frees them.
    if (stopping_) return;
    Item item = std::move(queue_.front());
    queue_.pop_front();
    running_ = item.key;
    // The activation runs unlocked, so it can post to this task or call forget() without blocking
    // on mu_.
    lock.unlock();
    item.actv(&item.pst, item.msg.release());  // the activation owns the message now
    lock.lock();
    running_.reset();
    // Lets a forget() that waits for this key go on.
    cv_.notify_all();
  }
}

}  // namespace mgkit
