// Layer-task and system-task tables of the kit.
#include "system/task_registry.h"

#include <system_error>
#include <vector>

namespace mgkit {

// Maps layer tasks, keyed by entity and instance, to the system tasks that run them. A layer task
// is registered first, then attached to a created system task, and only then can messages be
// posted to it. mu_ guards both tables, but the calls that wait for a thread or run a layer's
// function first take what they need under the lock and then release it. Otherwise an activation
// that calls back into the registry would deadlock with them.
S16 TaskRegistry::start() {
  MutexLock lock(mu_);
  if (started_) return RFAILED;
  started_ = true;
  return ROK;
}

S16 TaskRegistry::stop() {
  std::vector<std::shared_ptr<SysTask>> running;
  std::vector<void (*)()> ends;
  {
    MutexLock lock(mu_);
    // A system task's thread would have to join itself here, so the call is refused there.
    if (!started_ || onAnySysThread()) return RFAILED;
    for (auto& s : sys_) {
      // Moving the pointer out leaves the slot empty, free for createSysTask() after the next
      // start().
      if (s) running.push_back(std::move(s));
    }
    for (auto& [key, task] : tasks_) {
      if (task.end != nullptr) ends.push_back(task.end);
    }
    tasks_.clear();
    started_ = false;
  }
  for (auto& s : running) s->stop();
  // The end functions run after the joins, so no activation on those threads can still be using
  // what they close.
  for (auto end : ends) end();
  return ROK;
}

S16 TaskRegistry::registerTask(Ent ent, Inst inst, ActvInit init, ActvTsk actv) {
  if (actv == nullptr) return RFAILED;
  {
    MutexLock lock(mu_);
    if (!started_ || tasks_.size() >= MGKIT_MAX_TTSKS) return RFAILED;
    // emplace() leaves an existing entry alone, so registering the same entity and instance twice
    // fails and the first registration stays.
    if (!tasks_.emplace(taskKey(ent, inst), LayerTask{actv, std::nullopt}).second) return RFAILED;
  }
  // Outside the lock, so that an init function that calls the kit cannot
  // deadlock; the task cannot get messages before it is attached.
  if (init != nullptr && init(ent, inst, 0, PWR_UP) != ROK) {
    MutexLock lock(mu_);
    tasks_.erase(taskKey(ent, inst));
    return RFAILED;
  }
  return ROK;
}

S16 TaskRegistry::deregisterTask(Ent ent, Inst inst) {
  // Detaching comes first because it waits for a running activation, unless called from it, before
  // end() closes the layer's resources.
  detach(ent, inst);  // frees its queued messages when it is attached
  void (*end)() = nullptr;
  {
    MutexLock lock(mu_);
    auto it = tasks_.find(taskKey(ent, inst));
    if (it == tasks_.end()) return RFAILED;
    end = it->second.end;
    tasks_.erase(it);
  }
  if (end != nullptr) end();
  return ROK;
}

S16 TaskRegistry::atEnd(Ent ent, Inst inst, void (*end)()) {
  MutexLock lock(mu_);
  auto it = tasks_.find(taskKey(ent, inst));
  if (it == tasks_.end()) return RFAILED;
  it->second.end = end;
  return ROK;
}

S16 TaskRegistry::createSysTask(SSTskId* id) {
  if (id == nullptr) return RFAILED;
  MutexLock lock(mu_);
  if (!started_) return RFAILED;
  for (std::size_t i = 0; i < sys_.size(); ++i) {
    // The lowest free slot becomes the id: with 0 and 2 taken, the new task gets 1.
    if (sys_[i]) continue;
    try {
      sys_[i] = std::make_shared<SysTask>();
    } catch (const std::system_error&) {
      return RFAILED;
    }
    *id = static_cast<SSTskId>(i);
    return ROK;
  }
  return RFAILED;
}

S16 TaskRegistry::destroySysTask(SSTskId id) {
  std::shared_ptr<SysTask> victim;
  {
    MutexLock lock(mu_);
    if (id >= sys_.size() || !sys_[id] || sys_[id]->onOwnThread()) return RFAILED;
    victim = std::move(sys_[id]);
    for (auto& [key, task] : tasks_) {
      // The layer tasks stay registered and can be attached to another system task.
      if (task.sys == id) task.sys.reset();
    }
  }
  victim->stop();
  return ROK;
}

S16 TaskRegistry::attach(Ent ent, Inst inst, SSTskId id) {
  MutexLock lock(mu_);
  auto it = tasks_.find(taskKey(ent, inst));
  // A task that is already attached must be detached before it can move.
  if (it == tasks_.end() || it->second.sys || id >= sys_.size() || !sys_[id]) return RFAILED;
  it->second.sys = id;
  return ROK;
}

S16 TaskRegistry::detach(Ent ent, Inst inst) {
  std::shared_ptr<SysTask> host;
  {
    MutexLock lock(mu_);
    auto it = tasks_.find(taskKey(ent, inst));
    if (it == tasks_.end() || !it->second.sys) return RFAILED;
    host = sys_[*it->second.sys];
    it->second.sys.reset();  // from here on no message for it is queued
  }
  // Without mu_: the activation we may wait for can still post.
  host->forget(taskKey(ent, inst));
  return ROK;
}

S16 TaskRegistry::post(const Pst& pst, BufferPtr msg) {
  MutexLock lock(mu_);
  auto it = tasks_.find(taskKey(pst.dstEnt, pst.dstInst));
  if (!started_ || it == tasks_.end() || !it->second.sys) return RFAILED;  // msg freed
  // Queued while mu_ is held, so a concurrent detach() either finds the message in the queue and
  // drops it, or has already made this call fail.
  sys_[*it->second.sys]->post(it->first, it->second.actv, pst, std::move(msg));
  return ROK;
}

S16 TaskRegistry::serveWhileIdle(Ent ent, Inst inst, IdleServer* server) {
  MutexLock lock(mu_);
  auto it = tasks_.find(taskKey(ent, inst));
  if (it == tasks_.end() || !it->second.sys) return RFAILED;
  sys_[*it->second.sys]->serveWhileIdle(it->first, server);
  return ROK;
}

bool TaskRegistry::idleOn(Ent ent, Inst inst) {
  std::shared_ptr<SysTask> host;
  {
    MutexLock lock(mu_);
    auto it = tasks_.find(taskKey(ent, inst));
    if (it == tasks_.end() || !it->second.sys) return false;
    // The shared pointer keeps the system task alive if it is destroyed once mu_ is released.
    host = sys_[*it->second.sys];
  }
  return host->idleHere();
}

bool TaskRegistry::onAnySysThread() const {
  for (const auto& s : sys_) {
    if (s && s->onOwnThread()) return true;
  }
  return false;
}

}  // namespace mgkit
