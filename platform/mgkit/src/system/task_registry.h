// The kit's table of layer tasks and system tasks, and the routing of
// posted messages to them.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>

#include "system/mutex.h"
#include "system/sys_task.h"

namespace mgkit {

// The process has one, reached through the services' functions
// (ss_task.cpp).
class TaskRegistry {
 public:
  S16 start();
  S16 stop();
  S16 registerTask(Ent ent, Inst inst, ActvInit init, ActvTsk actv);
  S16 deregisterTask(Ent ent, Inst inst);
  S16 createSysTask(SSTskId* id);
  S16 destroySysTask(SSTskId id);
  S16 attach(Ent ent, Inst inst, SSTskId id);
  S16 detach(Ent ent, Inst inst);
  S16 post(const Pst& pst, BufferPtr msg);
  // As task_services.h says.
  S16 atEnd(Ent ent, Inst inst, void (*end)());
  S16 serveWhileIdle(Ent ent, Inst inst, IdleServer* server);
  bool idleOn(Ent ent, Inst inst);

 private:
  struct LayerTask {
    ActvTsk actv;
    std::optional<SSTskId> sys;  // the system task it is attached to
    void (*end)() = nullptr;
  };
  bool onAnySysThread() const REQUIRES(mu_);

  // Lock order: mu_ before any SysTask's own lock.
  Mutex mu_;
  bool started_ GUARDED_BY(mu_) = false;
  std::map<TaskKey, LayerTask> tasks_ GUARDED_BY(mu_);
  std::array<std::shared_ptr<SysTask>, MGKIT_MAX_STSKS> sys_ GUARDED_BY(mu_){};
};

}  // namespace mgkit
