// The kit's table of layer tasks and system tasks, and the routing of
// posted messages to them.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "sys_task.h"

namespace mgkit {

class TaskRegistry {
 public:
  static TaskRegistry& instance();

  S16 start();
  S16 stop();
  S16 registerTask(Ent ent, Inst inst, ActvInit init, ActvTsk actv);
  S16 deregisterTask(Ent ent, Inst inst);
  S16 createSysTask(SSTskId* id);
  S16 destroySysTask(SSTskId id);
  S16 attach(Ent ent, Inst inst, SSTskId id);
  S16 detach(Ent ent, Inst inst);
  S16 post(const Pst& pst, BufferPtr msg);
  // end() runs once the task is deregistered or the services stop, on the
  // thread that ends it; a layer closes what it holds outside the queues.
  S16 atEnd(Ent ent, Inst inst, void (*end)());
  // The thread of the system task that ent/inst is attached to serves
  // `server` while nothing is queued for it (null: no longer). RFAILED when
  // the task is not attached; detaching it stops the serving.
  S16 serveWhileIdle(Ent ent, Inst inst, IdleServer* server);
  // The caller is that thread, within that serving, with nothing queued.
  bool idleOn(Ent ent, Inst inst);

 private:
  struct LayerTask {
    ActvTsk actv;
    std::optional<SSTskId> sys;  // the system task it is attached to
    void (*end)() = nullptr;
  };
  bool onAnySysThread() const;  // needs mu_

  // Lock order: mu_ before any SysTask's own lock.
  std::mutex mu_;
  bool started_ = false;                                         // guarded by mu_
  std::map<TaskKey, LayerTask> tasks_;                           // guarded by mu_
  std::array<std::shared_ptr<SysTask>, MGKIT_MAX_STSKS> sys_{};  // guarded by mu_
};

}  // namespace mgkit
