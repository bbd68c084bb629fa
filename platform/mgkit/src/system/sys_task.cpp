// System task thread and its message queue.
#include "system/sys_task.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <system_error>

namespace mgkit {

namespace {

// Runs queued activations one at a time on a thread that sleeps on a condition variable or, when
// an idle server is set, inside that server. Whoever posts therefore wakes it in two ways: the
// notify reaches a sleeping thread, the eventfd write a serving one. mu_ guards the shared state
// but is let go around activations and serving, so both may post.
int newEventFd() {
  const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  return fd;
}

}  // namespace

// thread_ is the last member, so the eventfd, lock and queue exist before run() touches them.
SysTask::SysTask() : posted_(newEventFd()), thread_([this] { run(); }) {}

SysTask::~SysTask() {
  if (thread_.joinable()) stop();
  ::close(posted_);
}

void SysTask::kick() {
  const U64 one = 1;
  ssize_t n = ::write(posted_, &one, sizeof one);
  (void)n;  // a full counter is readable as well
}

void SysTask::post(TaskKey key, ActvTsk actv, const Pst& pst, BufferPtr msg) {
  bool idling = false;
  {
    MutexLock lock(mu_);
    queue_.push_back(Item{key, actv, pst, std::move(msg)});
    idling = idling_;
  }
  cv_.notify_all();
  if (idling) kick();
}

void SysTask::serveWhileIdle(TaskKey key, IdleServer* server) {
  bool idling = false;
  {
    MutexLock lock(mu_);
    // A task that does not own the current server cannot stop it by passing null.
    if (server == nullptr && idleKey_ != key) return;
    idle_ = server;
    idleKey_ = key;
    idling = idling_;
  }
  cv_.notify_all();
  if (idling) kick();
}

bool SysTask::idleHere() {
  if (!onOwnThread()) return false;
  MutexLock lock(mu_);
  return idling_ && !running_ && queue_.empty();
}

void SysTask::forget(TaskKey key) {
  std::deque<Item> dropped;  // freed after the lock is released
  UniqueLock lock(mu_);
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->key == key) {
      dropped.push_back(std::move(*it));
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
  // idleKey_ keeps its value, so the wait below can still tell whose server is being left.
  const bool serving = idle_ != nullptr && idleKey_ == key;
  if (serving) idle_ = nullptr;
  if (serving && idling_) {
    lock.unlock();
    kick();
    lock.lock();
  }
  // On the task's own thread this wait would never end, since running_ is cleared only after the
  // calling activation returns.
  if (!onOwnThread())
    cv_.wait(lock.native(), [&]() REQUIRES(mu_) { return running_ != key && !(idling_ && idleKey_ == key); });
}

void SysTask::stop() {
  {
    MutexLock lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  kick();
  thread_.join();
  // Declared before the lock, so the messages are freed after mu_ is released.
  std::deque<Item> rest;
  MutexLock lock(mu_);
  rest.swap(queue_);
}

void SysTask::run() {
  UniqueLock lock(mu_);
  for (;;) {
    if (!stopping_ && queue_.empty() && idle_ != nullptr) {
      IdleServer* server = idle_;
      idling_ = true;
      lock.unlock();
      server->serve(posted_, [this, server] { return runPosted(server); });
      lock.lock();
      idling_ = false;
      cv_.notify_all();  // forget() may wait for the idle server to be left
      continue;
    }
    cv_.wait(lock.native(), [this]() REQUIRES(mu_) { return stopping_ || !queue_.empty() || idle_ != nullptr; });
    if (stopping_) return;
    if (queue_.empty()) continue;
    runFront();
  }
}

bool SysTask::runPosted(IdleServer* server) {
  U64 count = 0;
  // Reading sets the counter back to zero; otherwise posted_ would stay readable with nothing new
  // queued.
  ssize_t n = ::read(posted_, &count, sizeof count);
  (void)n;
  MutexLock lock(mu_);
  while (!stopping_ && idle_ == server && !queue_.empty()) runFront();
  return !stopping_ && idle_ == server;
}

void SysTask::runFront() {
  Item item = std::move(queue_.front());
  queue_.pop_front();
  running_ = item.key;
  mu_.unlock();
  item.actv(&item.pst, item.msg.release());  // the activation owns the message now
  mu_.lock();
  running_.reset();
  cv_.notify_all();
}

}  // namespace mgkit
